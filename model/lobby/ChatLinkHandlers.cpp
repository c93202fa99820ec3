/*
 * Builds the clickable links of the chat and acts on clicks on them. A handler's CreateTextNode
 * checks its arguments and hands a LinkLook to BuildLinkObject, which makes the underlined
 * caption; a null result means no link. Activate checks the arguments again, then puts link code
 * into the chat's input box, opens a private channel, asks for a whois or opens a web page.
 * EscapeChatText works on a player's raw text: it escapes all of it except nick and address links
 * whose argument passes the same checks the handlers use.
 */
#include "model/lobby/ChatLinkHandlers.h"

#include "core/app/OpenWebPage.h"
#include "core/util/TextCase.h"
#include "gui/GUIComponent.h"
#include "gui/GUIEditBox.h"
#include "gui/TextBlock.h"
#include "gui/TextMarkup.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "media/input/Keyboard.h"
#include "model/lobby/MessageManager.h"
#include "model/lobby/NickAlphabet.h"

#include <array>
#include <string_view>

namespace {

constexpr int32_t kLeftButton = GUIComponent::kClick;
constexpr int32_t kRightButton = GUIComponent::kRightClick;
constexpr int32_t kDoubleClick = GUIComponent::kDoubleClick;
// Each click of a double click has inserted the nick link already.
constexpr int32_t kClicksInADoubleClick = 2;

constexpr float kLinkDepth = -0.2f;
constexpr uint32_t kCaptionShadowColor = 0xFF000000;
constexpr float kCaptionGap = 2.0f;
constexpr float kLineThickness = 1.0f;
constexpr uint32_t kAlphaMask = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kPlayerLineAlpha = 0x88000000;
constexpr uint8_t kClickable = 1;

constexpr uint32_t kWebColor = 0xFF00FFFF;
constexpr float kWebLineExtra = 2.0f;
constexpr float kWebLineRaise = 3.0f;
constexpr float kPlayerLineRaise = 2.0f;
constexpr size_t kMinWebCaption = 2;
constexpr const char* kWebHint = "Open link: ";

constexpr const char* kNickLinkOpener = "#{:nick|";
constexpr const char* kAddressLinkOpener = "#{:ip|";
// The space keeps what is typed next apart from the link.
constexpr const char* kInsertedLinkEnd = "} ";

constexpr size_t kAddressMinLength = 8;
constexpr size_t kAddressMaxLength = 15;
constexpr const char* kAddressCharacters = "0123456789.";
constexpr char kLinkEnd = '}';

// A link that EscapeChatText leaves in place: its opening text and the check for what stands
// between that and the closing brace.
struct KeptLink {
    const char* opener;
    bool (*accepts)(const std::string& argument);
};

constexpr std::array<KeptLink, 2> kKeptLinks = { {
    { kNickLinkOpener, &IsLinkableNick },
    { kAddressLinkOpener, &IsLinkableAddress },
} };

// The length of the accepted link that starts at the position; 0 when none does.
size_t KeptLinkLength(const std::string& text, size_t position)
{
    for (const KeptLink& link : kKeptLinks) {
        const std::string_view opener(link.opener);
        // The position comes from a find, so it lies inside the text; a tail shorter than the
        // opener simply compares unequal.
        if (text.compare(position, opener.size(), opener) != 0)
            continue;
        const size_t argumentStart = position + opener.size();
        const size_t end = text.find(kLinkEnd, argumentStart);
        if (end == std::string::npos)
            return 0;
        // The whole argument up to the first brace is checked, any "|" included. For
        // "#{:nick|Bob}" the opener takes 8 characters and the brace is at offset 11, so an
        // accepted link has length 12.
        if (link.accepts(text.substr(argumentStart, end - argumentStart)))
            return end + 1 - position;
    }
    return 0;
}

// What differs between the kinds of link objects.
struct LinkLook {
    std::string caption;
    uint32_t textColor { 0 };
    uint32_t lineColor { 0 };
    // Added to the caption's width for the underline's.
    float lineExtra { 0 };
    // The underline's anchor y is this less half the link's height.
    float lineRaise { 0 };
    std::string hint;
};

// The caption, drawn as typed and centred on its origin, over a one-pixel underline; null for an empty caption.
IntrusivePtr<TextObject> BuildLinkObject(const LinkLook& look, const TextRun& style, const std::string& text)
{
    // The caption is baked with its underline, once.
    const bool bake = BakeTextBlocks;
    BakeTextBlocks = false;
    auto caption = MakeCounted<SceneNode>();
    const int32_t font = style.font ? style.font->fontType : 0;
    // The caption is escaped so that markup inside a nick or a web caption is drawn as text and
    // not interpreted.
    const bool built = BuildTextBlock(
        EscapeMarkup(look.caption), caption, font, look.textColor, Font::kNoShadow, kCaptionShadowColor);
    // Restored before the failure return, so a caption that cannot be built does not leave baking
    // switched off for other texts.
    BakeTextBlocks = bake;
    if (!built)
        return nullptr;
    caption->SetPosition(0, 0, kLinkDepth);
    caption->AlignAt(Vector2(0, 0), SceneNode::kAlignHorizontalCentre, SceneNode::kAlignVerticalCentre, true);
    Vector2 min;
    Vector2 max;
    caption->GetBounds(min, max, true, true);
    const float height = max.y - min.y + kCaptionGap;
    const float width = max.x - min.x + look.lineExtra;

    SpriteGeometry line;
    line.Init(width, kLineThickness, -1, -1);
    line.SetColor(look.lineColor);
    line.anchorX = width / 2;
    // With a caption 12 high the height is 14, so a player link's anchor is 2 - 7 = -5 and a web
    // link's 3 - 7 = -4.
    line.anchorY = look.lineRaise - height / 2;
    // The underline's own transparency stays its own: the caption over it is drawn in its full colour.
    line.colorAppliesToChild = false;
    auto underline = MakeCounted<SceneNode>();
    underline->SetGeometry(line);
    underline->Attach(caption);
    underline->SetPosition(0, 0, kLinkDepth);
    if (BakeTextBlocks)
        underline->BakeToTexture();

    auto link = MakeCounted<TextObject>(underline, look.hint, kClickable, Vector2());
    // The bare nick or address, which can differ from the caption drawn.
    link->text = text;
    return link;
}

// A player's link takes the colour of the text around it, its underline half transparent.
LinkLook PlayerLinkLook(const std::string& caption, const TextRun& style)
{
    LinkLook look;
    look.caption = caption;
    look.textColor = style.color != 0 ? style.color : kWhite;
    look.lineColor = (look.textColor & ~kAlphaMask) | kPlayerLineAlpha;
    look.lineRaise = kPlayerLineRaise;
    return look;
}

bool IsCtrlHeld()
{
    IntrusivePtr<Keyboard> keyboard = InputManager::Instance()->GetKeyboard();
    // Without a keyboard Ctrl counts as not held, so a left click inserts the link.
    return keyboard && (keyboard->IsKeyDown(KEY_LCONTROL) || keyboard->IsKeyDown(KEY_RCONTROL));
}

void FocusInput(const MessageManager& chat)
{
    if (const IntrusivePtr<GUIEditBox>& input = chat.GetInput())
        input->SetFocus(true);
}

// The link goes in at the caret of the chat's input box, which takes the keyboard.
void InsertIntoInput(const MessageManager& chat, const std::string& link)
{
    if (const IntrusivePtr<GUIEditBox>& input = chat.GetInput()) {
        input->InsertText(link, 0);
        input->SetFocus(true);
    }
}

// One step back; false when the box had nothing to take back.
bool UndoOnce(GUIEditBox& box)
{
    const int32_t before = box.GetUndoIndex();
    box.Undo();
    // The index must have gone down; this is what lets the loops in UndoInsertions end when the
    // box has nothing left.
    return box.GetUndoIndex() < before;
}

bool NextUndoIsCollapse(const GUIEditBox& box)
{
    const int32_t index = box.GetUndoIndex();
    const std::vector<GUIEditBox::UndoRecord>& records = box.GetUndoRecords();
    // The index points at the record that the next undo takes back; one outside the records means
    // there is none.
    return index >= 0 && static_cast<size_t>(index) < records.size()
        && records[static_cast<size_t>(index)].kind == GUIEditBox::kUndoCollapse;
}

// Takes back the last insertions; a box that shows links has recorded the collapse of each inserted link code
// after it, and that goes with its insertion.
void UndoInsertions(GUIEditBox& box, int32_t count)
{
    for (int32_t insertion = 0; insertion < count; ++insertion) {
        // With the records insert, collapse, insert, collapse and a count of 2, each round takes
        // back one collapse and then its insert, which leaves the box as it was before both
        // clicks.
        while (NextUndoIsCollapse(box) && UndoOnce(box)) { }
        if (!UndoOnce(box))
            return;
    }
}

}

bool IsLinkableAddress(const std::string& address)
{
    return address.size() >= kAddressMinLength && address.size() <= kAddressMaxLength
        && ContainsOnlyChars(address, kAddressCharacters);
}

std::string EscapeChatText(const std::string& text)
{
    std::string shown;
    size_t plainStart = 0;
    // plainStart marks the text not yet copied. A "#" that starts no accepted link stays in that
    // stretch and is escaped with it later. In "hi #{:nick|Bob}!" the "#" is at 3 and the link is
    // 12 long, so "hi " is escaped, the link is copied as it is, and the "!" from 15 on is escaped
    // at the end.
    for (size_t position = text.find('#'); position != std::string::npos; position = text.find('#', position)) {
        const size_t linkLength = KeptLinkLength(text, position);
        if (linkLength == 0) {
            ++position;
            continue;
        }
        shown += EscapeMarkup(text.substr(plainStart, position - plainStart));
        shown += text.substr(position, linkLength);
        // Goes on behind the link, so a "#" inside its argument is not looked at again.
        position += linkLength;
        plainStart = position;
    }
    return shown + EscapeMarkup(text.substr(plainStart));
}


// Only a reference is kept: the chat model must outlive the handler.
LinkHandler_Nick::LinkHandler_Nick(MessageManager& chat)
    : LinkHandler(kId)
    , m_chat(chat)
{
}

IntrusivePtr<TextObject> LinkHandler_Nick::CreateTextNode(const std::vector<std::string>& arguments,
    const TextRun& style)
{
    if (arguments.empty() || !IsLinkableNick(arguments.front()))
        return nullptr;
    // The clan shows in the caption only, as in "Bob [ABC]"; the link's text and the clicks use
    // the nick alone.
    std::string caption = arguments.front();
    if (arguments.size() > 1)
        caption += " [" + arguments[1] + "]";
    return BuildLinkObject(PlayerLinkLook(caption, style), style, arguments.front());
}

bool LinkHandler_Nick::Activate(const std::vector<std::string>& arguments, int32_t button)
{
    // Only a nick that a link would show reaches a command, a channel or the input box.
    if (arguments.empty() || !IsLinkableNick(arguments.front()))
        return false;
    const std::string& nick = arguments.front();
    switch (button) {
    case kLeftButton:
        if (IsCtrlHeld()) {
            OpenPrivateChannel(nick);
            FocusInput(m_chat);
        } else {
            // The inserted code has the form that EscapeChatText keeps as a link when the message
            // is shown.
            InsertIntoInput(m_chat, kNickLinkOpener + nick + kInsertedLinkEnd);
        }
        return true;
    case kRightButton:
        RequestWhois(nick);
        return true;
    case kDoubleClick:
        // The inserted links go before the whois is asked for; without an input box there is
        // nothing to take back.
        if (const IntrusivePtr<GUIEditBox>& input = m_chat.GetInput())
            UndoInsertions(*input, kClicksInADoubleClick);
        RequestWhois(nick);
        return true;
    default:
        return false;
    }
}

void LinkHandler_Nick::OpenPrivateChannel(const std::string& nick)
{
    // The player cannot open a channel with himself, however his nick is capitalised.
    if (ToUpper(nick) == ToUpper(m_chat.ownNick))
        return;
    // A channel that exists already is shown again; a second one for the same nick is not created.
    if (IntrusivePtr<MsgChannelData> channel = m_chat.FindChannel(nick))
        channel->CreateTab(true);
    else
        m_chat.CreateChannel(nick, true, true);
}

void LinkHandler_Nick::RequestWhois(const std::string& nick)
{
    // The callback may be unset; the click then counts as handled but asks nothing.
    if (m_chat.onWhoisRequested)
        m_chat.onWhoisRequested(nick);
}

LinkHandler_WWW::LinkHandler_WWW()
    : LinkHandler(kId)
{
}

IntrusivePtr<TextObject> LinkHandler_WWW::CreateTextNode(const std::vector<std::string>& arguments,
    const TextRun& style)
{
    if (arguments.empty())
        return nullptr;
    const std::string& address = arguments.front();
    // A caption of fewer than 2 characters gives way to the address.
    const bool labelled = arguments.size() > 1 && arguments[1].size() >= kMinWebCaption;
    LinkLook look;
    look.caption = labelled ? arguments[1] : address;
    look.textColor = kWebColor;
    look.lineColor = kWebColor;
    look.lineExtra = kWebLineExtra;
    look.lineRaise = kWebLineRaise;
    // The hint names the address even under a caption, so the player can see where the link leads.
    look.hint = kWebHint + EscapeMarkup(address);
    return BuildLinkObject(look, style, address);
}

bool LinkHandler_WWW::Activate(const std::vector<std::string>& arguments, int32_t button)
{
    if (arguments.empty() || button != kLeftButton)
        return false;
    // The click counts as handled only when OpenWebPage reports success.
    return OpenWebPage(arguments.front());
}

LinkHandler_IP::LinkHandler_IP(MessageManager& chat)
    : LinkHandler(kId)
    , m_chat(chat)
{
}

IntrusivePtr<TextObject> LinkHandler_IP::CreateTextNode(const std::vector<std::string>& arguments,
    const TextRun& style)
{
    if (arguments.empty() || !IsLinkableAddress(arguments.front()))
        return nullptr;
    // Drawn like a nick link, in the colour of the text around it.
    return BuildLinkObject(PlayerLinkLook(arguments.front(), style), style, arguments.front());
}

bool LinkHandler_IP::Activate(const std::vector<std::string>& arguments, int32_t button)
{
    // The same check as for showing the link, so only an address that would become a link again is
    // inserted.
    if (arguments.empty() || button != kLeftButton || !IsLinkableAddress(arguments.front()))
        return false;
    InsertIntoInput(m_chat, kAddressLinkOpener + arguments.front() + kInsertedLinkEnd);
    return true;
}
