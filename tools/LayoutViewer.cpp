// Shows one screen layout of the data folder in a window until it is closed:
//   layout_viewer /-gui/samples/sample.xml      (run from the source tree, whose "data" it reads)
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "gui/GUIRepository.h"
#include "gui/GUIScreen.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kTitle = "Tarvex layout viewer";
constexpr int kUsageError = 2;

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <layout resource path, e.g. /-gui/samples/sample.xml>\n", argv[0]);
        return kUsageError;
    }
    Application* application = Application::Instance();
    application->SetTitle(kTitle);
    // The engine's own files (configuration, log) stay out of the source tree.
    std::filesystem::path storage = std::filesystem::temp_directory_path() / "tarvex-layout-viewer";
    std::filesystem::create_directories(storage);
    application->SetStoragePath(storage.string() + "/");
    ConfigData& settings = *Config::Instance()->data;
    settings.fullScreen = false;
    settings.systemCursor = false;
    SceneGraph* graph = SceneGraph::Instance();
    if (!graph->IsInitialised())
        return 1;
    GUIRepository::Instance()->Load(GUIRepository::kFileName);
    auto screen = MakeCounted<GUIScreen>();
    if (!screen->Load(argv[1]))
        return 1;
    ScreenManager::Instance()->Push(screen, 0, true);
    graph->Run();
    return application->GetExitCode();
}
