// Arbitrary bytes as marked-up text: laid out as a block and as a hint, wrapped, stripped, cut and split as a link;
// the chat's links in it are built and clicked.
#include "FuzzSupport.h"
#include "core/app/Config.h"
#include "gui/GUIEditBox.h"
#include "gui/LanguageResources.h"
#include "gui/LinkManager.h"
#include "gui/TextBlock.h"
#include "gui/TextMarkup.h"
#include "model/lobby/ChatLinkHandlers.h"
#include "model/lobby/MessageManager.h"
#include "platform/Shell.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr float kWrapWidth = 120.0f;
constexpr size_t kMaxWordLength = 12;
constexpr size_t kMaxClickedLinks = 8;
constexpr const char* kLinkOpener = "#{:";

// The chat's link handlers on a chat model whose input box stands alone; nothing reaches the desktop or a server.
MessageManager& StartChatLinks()
{
    static MessageManager* chat = [] {
        auto* model = new MessageManager;
        model->ownNick = "Kestrel";
        model->onWhoisRequested = [](const std::string&) { return true; };
        auto input = MakeCounted<GUIEditBox>();
        input->SetMarkupFlags(true, true, true, false);
        input->SetFont(0);
        model->BindGui(nullptr, nullptr, input);
        LinkManager* links = LinkManager::Instance();
        links->RegisterHandler("www", MakeCounted<LinkHandler_WWW>());
        links->RegisterHandler("nick", MakeCounted<LinkHandler_Nick>(*model));
        links->RegisterHandler("ip", MakeCounted<LinkHandler_IP>(*model));
        platform::SetDesktopOpenerOverride([](const std::string&) { return true; });
        return model;
    }();
    return *chat;
}

// The first link codes of the text, clicked with each button a link answers.
void ClickLinks(const std::string& text)
{
    size_t open = text.find(kLinkOpener);
    for (size_t clicked = 0; open != std::string::npos && clicked < kMaxClickedLinks; ++clicked) {
        const size_t close = text.find('}', open);
        const std::string body = text.substr(open + 2, close == std::string::npos ? close : close - open - 2);
        for (int32_t button : { GUIComponent::kClick, GUIComponent::kRightClick, GUIComponent::kDoubleClick })
            LinkManager::Instance()->Activate(body, button);
        open = text.find(kLinkOpener, open + 1);
    }
}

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
    MessageManager& chat = StartChatLinks();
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
    ClickLinks(text);
    chat.GetInput()->ClearText();
    // Made links are kept by their style; a run starts without them.
    LinkManager::Instance()->DropLinks(LinkManager::kDropAll);
    return 0;
}
