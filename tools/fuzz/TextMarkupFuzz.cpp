// Arbitrary bytes as marked-up text: laid out as a block and as a hint, wrapped, stripped, cut and split as a link.
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "gui/LanguageResources.h"
#include "gui/LinkManager.h"
#include "gui/TextBlock.h"
#include "gui/TextMarkup.h"
#include "media/SceneGraph.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr float kWrapWidth = 120.0f;
constexpr size_t kMaxWordLength = 12;

// The engine headless, once, with the project's fonts.
IntrusivePtr<Font> StartFont()
{
    static IntrusivePtr<Font> font = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // A working folder of its own whose "data" is the project's, so that nothing lands in the source tree.
        std::filesystem::path storage = std::filesystem::temp_directory_path() / "tarvex-markup-fuzz";
        std::filesystem::create_directories(storage);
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
        return LanguageResources::Instance()->GetFont(0);
    }();
    return font;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IntrusivePtr<Font> font = StartFont();
    std::string text(reinterpret_cast<const char*>(data), size);
    uint32_t flags = size >= 2 ? static_cast<uint32_t>(data[0] | (data[1] << 8)) : kStripAll;

    auto block = MakeCounted<SceneNode>();
    BuildTextBlock(text, block, static_cast<int32_t>(size % 6), 0xFFFFFFFF, static_cast<int32_t>(size % 4) - 1, 0);
    Vector2 box;
    CreateTextNode(text, box);
    WordWrap(text, kWrapWidth, font, size % 2 ? kMaxWordLength : 0, nullptr, nullptr);
    StripMarkup(text, flags);
    TruncateOutsideCodes(text, static_cast<uint32_t>(size / 2));
    std::string kind;
    std::vector<std::string> arguments;
    SplitLinkText(text, kind, arguments);
    return 0;
}
