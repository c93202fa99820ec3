// Arbitrary bytes as a component layout file: read into a component of a screen, then its tree fired and hit-tested.
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "gui/GUIComponent.h"
#include "gui/GUIScreen.h"
#include "media/SceneGraph.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

constexpr const char* kLayoutName = "fuzzlayout/layout.xml";
constexpr int32_t kProbe = 20;

// The engine headless, once, in a working folder of its own whose "data" is the project's.
bool StartEngine()
{
    static bool started = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::filesystem::path storage = std::filesystem::temp_directory_path() / "tarvex-layout-fuzz";
        std::filesystem::create_directories(storage / "fuzzlayout");
        std::error_code error;
        std::filesystem::path data = storage / "data";
        if (!std::filesystem::exists(data))
            std::filesystem::create_directory_symlink(std::string(TARVEX_SOURCE_DIR) + "/data", data, error);
        std::filesystem::current_path(storage);
        Application::Instance()->SetStoragePath(storage.string() + "/");
        ConfigData& settings = *Config::Instance()->data;
        settings.fullScreen = false;
        settings.language = "English";
        settings.languageDetected = true;
        SceneGraph::Instance();
        return true;
    }();
    return started;
}

void Exercise(GUIComponent& component)
{
    component.FindAllAt(0, 0);
    component.FindChildAt(kProbe, kProbe, true, true);
    for (int32_t index = 0; index < kEventCount; ++index)
        component.FireEvent(index, 0, 0);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartEngine();
    {
        std::ofstream file(kLayoutName, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto screen = MakeCounted<GUIScreen>();
    IntrusivePtr<GUIComponent> component = GUIComponent::ConstructFromFile(*screen->GetRootComponent(), kLayoutName);
    Exercise(*component);
    screen->Close(nullptr);
    return 0;
}
