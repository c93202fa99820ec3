/*
 * Configures a windowed scene graph and captures its frames as pixels; the storage path and window
 * settings are written before the graph is requested.
 */
#include "support/SceneGraphSetUp.h"

#include "core/app/Application.h"
#include "core/app/Config.h"
#include "media/SceneGraph.h"
#include "platform/HGE.h"

SceneGraph* StartSceneGraph(TempFolder& storage, int width, int height)
{
    Application::Instance()->SetStoragePath(storage.Path() + "/");
    ConfigData& settings = *Config::Instance()->data;
    settings.fullScreen = false;
    settings.windowWidth = width;
    settings.windowHeight = height;
    return SceneGraph::Instance();
}

std::vector<uint32_t> RenderFrame(SceneGraph* graph, int64_t background)
{
    graph->BeginFrame();
    // 0 is a real colour and still clears; only negative values skip it, hence the 64-bit
    // parameter.
    if (background >= 0)
        graph->GetEngine()->Gfx_Clear(static_cast<uint32_t>(background));
    graph->Render();
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    // Read between Render and EndFrame; a failed read drops whatever was filled in.
    if (!graph->GetEngine()->Gfx_ReadPixels(pixels, width, height))
        pixels.clear();
    graph->EndFrame();
    return pixels;
}
