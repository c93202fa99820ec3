// Shows one screen layout of the data folder in a window until it is closed:
//   layout_viewer /-gui/samples/sample.xml      (run from the source tree, whose "data" it reads)
// A popup kind (1 confirmation, 2 information, 3 input) as second argument opens that popup over the layout.
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "gui/GUIRepository.h"
#include "gui/GUIScreen.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kTitle = "Tarvex layout viewer";
constexpr int kUsageError = 2;
constexpr const char* kPopupMessage = "A popup over the screen: leave it?";

}

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <layout resource path, e.g. /-gui/samples/sample.xml> [popup kind 1-3]\n",
            argv[0]);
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
    ScreenManager::InstallSceneGraphHooks(*graph);
    GUIRepository::Instance()->Load(GUIRepository::kFileName);
    auto screen = MakeCounted<GUIScreen>();
    if (!screen->Load(argv[1]))
        return 1;
    ScreenManager::Instance()->Push(screen, 0, true);
    if (argc == 3) {
        SetStartupPopupLayouts();
        auto popup = MakeCounted<PopupScreen>(static_cast<int32_t>(std::strtol(argv[2], nullptr, 10)), "");
        popup->SetMessageText(kPopupMessage, 0, 0);
        ScreenManager::Instance()->Push(popup, 0, true);
    }
    graph->Run();
    return application->GetExitCode();
}
