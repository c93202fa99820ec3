#include "support/SceneGraphSetUp.h"

#include "core/app/Application.h"
#include "core/app/Config.h"
#include "media/SceneGraph.h"

SceneGraph* StartSceneGraph(TempFolder& storage, int width, int height)
{
    Application::Instance()->SetStoragePath(storage.Path() + "/");
    ConfigData& settings = *Config::Instance()->data;
    settings.fullScreen = false;
    settings.windowWidth = width;
    settings.windowHeight = height;
    return SceneGraph::Instance();
}
