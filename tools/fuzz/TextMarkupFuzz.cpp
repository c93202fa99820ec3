// Arbitrary bytes as marked-up text: laid out as a block and as a hint, wrapped, stripped, cut and split as a link.
#include "FuzzSupport.h"
#include "core/app/Config.h"
#include "gui/LanguageResources.h"
#include "gui/LinkManager.h"
#include "gui/TextBlock.h"
#include "gui/TextMarkup.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr float kWrapWidth = 120.0f;
constexpr size_t kMaxWordLength = 12;

// The engine headless, once, with the project's fonts.
IntrusivePtr<Font> StartFont()
{
    static IntrusivePtr<Font> font = [] {
        LinkProjectData();
        StartHeadlessEngine();
        ConfigData& settings = *Config::Instance()->data;
        settings.language = "English";
        settings.languageDetected = true;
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
