/*
 * Sorts chat lines into channels and shows the selected channel through a tab strip, a text view
 * and an input box. Update takes one line from the queue, DeliverMessage picks its channel, and
 * AppendMessage stores it, extends the channel's cached text and draws it if that channel is on
 * screen. A tab carries its channel's serial as id, and the strip carries a pointer to the
 * manager, which is how the static callbacks find both. BindGui connects the widgets and
 * RebuildTabs then fills the strip; channels and their history live on independently of them.
 */
#include "model/lobby/MessageManager.h"

#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"
#include "core/util/TextCase.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIScreen.h"
#include "gui/GUITab.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TextMarkup.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "media/input/Keyboard.h"
#include "model/lobby/ChannelCode.h"
#include "model/lobby/ClanTagBlock.h"
#include "model/lobby/MessageQueue.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

constexpr int32_t kTabSelectedEvent = GUITab::kHoldCallback;
constexpr int32_t kTabActivatedEvent = GUIComponent::kDoubleClick;
constexpr int32_t kTabClosedEvent = GUITab::kCloseCallback;
constexpr const char* kReportButtonName = "reportbutton";
constexpr const char* kReportPromptKey = "Message.ReportToModer";
constexpr const char* kOkKey = "msg.ok";
constexpr const char* kCancelKey = "msg.cancel";
constexpr const char* kClanInfoCommand = "/claninfo ";
// Shorter lines are never taken for a prefix: "/m x" goes whole to the selected channel.
constexpr size_t kMinPrefixedLine = 5;

// An empty string stands for no icon or no text. MakeTab reads the first character of textKey, so
// neither may be null.
struct TabLook {
    const char* icon;
    const char* textKey;
};

// By channel code; the location tab's text is the area's title, the clan tab's icon the clan's emblem.
constexpr std::array<TabLook, 6> kTabLooks = { {
    { "", "Message.BattleCommon" },
    { "", "Message.BattleTeam" },
    { "#{map16}", "" },
    { "#{trade16}", "msg.tradechannel" },
    { "#{warning16}", "msg.modchannel" },
    { "", "msg.clanchannel" },
} };

struct TargetPrefix {
    std::string_view typed;
    // The same keys on a Cyrillic layout, in Windows-1251.
    std::string_view cyrillic;
    // Null: a private line, whose target is the next word.
    const char* channel;
};

// Each prefix ends in a space, so "/team" is not taken for "/t ". The empty Cyrillic entries match
// nothing, because StartsWith refuses an empty prefix.
constexpr std::array<TargetPrefix, 6> kTargetPrefixes = { {
    { "/w ", "/\xF6 ", nullptr },
    { "/t ", "/\xE5 ", "$t" },
    { "/c ", "/\xF1 ", "$c" },
    { "/m ", "/\xFC ", "$m" },
    { "/ba ", "", "$bc" },
    { "/bt ", "", "$bt" },
} };

// The key the last Update saw, so that a held Ctrl+Tab switches once.
int s_lastKey = 0;

// Serials start at 1 and are not reused, so a tab with the serial of a removed channel cannot lead
// to a newer channel of the same name.
uint64_t NextSerial()
{
    static uint64_t serial = 0;
    return ++serial;
}

std::string CanonicalName(const std::string& name, int32_t code)
{
    // The code serves as index into the fixed names; names beyond the chat channels stay as given.
    return code < kChatChannelCount ? ChatChannelNames[code] : name;
}

bool StartsWith(const std::string& text, std::string_view prefix)
{
    return !prefix.empty() && std::string_view(text).substr(0, prefix.size()) == prefix;
}

bool IsKeyHeld(const Keyboard& keyboard, int first, int second)
{
    return keyboard.IsKeyDown(first) || keyboard.IsKeyDown(second);
}

std::string OwnClanEmblem()
{
    const IntrusivePtr<Player>& player = SessionState::Instance()->GetOwnPlayer();
    const IntrusivePtr<ClanTagBlock>& clans = SessionState::Instance()->GetAllClans();
    IntrusivePtr<ClanTag> clan = player && clans ? clans->FindClan(player->clanId) : nullptr;
    return clan ? clan->GetIconMarkup() : std::string();
}

bool IsOwnStatusPlain()
{
    const IntrusivePtr<Player>& player = SessionState::Instance()->GetOwnPlayer();
    return !player || (player->flags & Player::kFlagsStaff) == 0;
}

IntrusivePtr<GUITabItem> MakeTab(const MsgChannelData& channel)
{
    const int32_t code = channel.GetCode();
    // A private channel is named by another player's nick: drawn as typed.
    std::string caption = code == kChannelPrivate ? EscapeMarkup(channel.key) : channel.key;
    std::string text;
    if (code < static_cast<int32_t>(kTabLooks.size())) {
        const TabLook& look = kTabLooks[static_cast<size_t>(code)];
        // The clan emblem is looked up when the tab is made. Without a player or a known clan it
        // is empty, and the text becomes the caption below.
        caption = code == kChannelClan ? OwnClanEmblem() : look.icon;
        text = *look.textKey ? Text(look.textKey) : std::string();
    }
    // A location without a title shows its key in place of the icon.
    if (code == kChannelNone) {
        text = channel.owner->currentAreaTitle ? channel.owner->currentAreaTitle() : std::string();
        if (text.empty())
            caption = channel.key;
    }
    // Without an icon the text is the caption.
    if (caption.empty())
        std::swap(caption, text);
    // The serial as id is what ChannelOfTab later uses to get from the tab back to the channel.
    auto tab = MakeCounted<GUITabItem>(caption, text, static_cast<int64_t>(channel.serial), channel.isPrivate);
    // A tab with both shows its text beside the icon only while selected. After the swap above the
    // text is empty and the caption stays the same.
    if (!text.empty())
        tab->SetSelectedCaption(caption + " " + text, tab->fonts[GUITabItem::kSelected]);
    tab->rightAligned = channel.isPrivate;
    tab->highlighted = channel.highlight;
    return tab;
}

// Tabs go by channel code, then by name in lower case.
int32_t TabPosition(const MsgChannelData& channel, const GUITab& tabs)
{
    // Finds the first tab that must stand behind the new one. With tabs of codes 0 and 3, a
    // channel of code 2 goes to index 1; one that equals an existing tab in code and name goes
    // behind it.
    const int32_t code = channel.GetCode();
    const std::string lowered = ToLowerCodePage(channel.name);
    for (int32_t index = 0; index < tabs.GetItemCount(); ++index) {
        IntrusivePtr<MsgChannelData> other = channel.owner->ChannelOfTab(index);
        // A tab whose channel is no longer in the list has no code to compare, so it is passed
        // over.
        if (!other)
            continue;
        const int32_t otherCode = other->GetCode();
        if (otherCode > code || (otherCode == code && ToLowerCodePage(other->name) > lowered))
            return index;
    }
    return tabs.GetItemCount();
}

}

MsgChannelData::MsgChannelData(
    const std::string& channelKey, const std::string& channelName, MessageManager* channelOwner)
    : key(channelKey)
    , name(channelName)
    , serial(NextSerial())
    , owner(channelOwner)
{
}

int32_t MsgChannelData::GetCode() const
{
    // The code is worked out from the name at each call, not stored.
    return ChannelCodeOf(name);
}

bool MsgChannelData::IsPersonal() const
{
    // Lines on these channels concern the player directly: they highlight the tab and may flash
    // the window.
    const int32_t code = GetCode();
    return code == kChannelBattleTeam || code == kChannelModerator || code == kChannelClan
        || code == kChannelPrivate;
}

void MsgChannelData::SetHidden(bool hide)
{
    // The flag is set even without a strip, so that RebuildTabs leaves the channel out later.
    // Clearing it does not bring the tab back; CreateTab does.
    hidden = hide;
    GUITab* tabs = owner ? owner->GetTabs().Get() : nullptr;
    if (!hide || !tabs)
        return;
    if (IntrusivePtr<GUITabItem> tab = tabs->FindItem(static_cast<int64_t>(serial)))
        tabs->RemoveItem(tabs->IndexOf(tab.Get()));
}

IntrusivePtr<GUITabItem> MsgChannelData::CreateTab(bool select)
{
    // Asking for a tab ends the hiding even when no strip is bound; RebuildTabs can then make the
    // tab later.
    hidden = false;
    GUITab* tabs = owner ? owner->GetTabs().Get() : nullptr;
    if (!tabs)
        return nullptr;
    IntrusivePtr<GUITabItem> tab = tabs->FindItem(static_cast<int64_t>(serial));
    if (!tab) {
        tab = MakeTab(*this);
        // The position is computed before the insertion, among the tabs already there.
        tabs->InsertItem(tab, TabPosition(*this, *tabs));
    } else if (tab->highlighted != highlight || tab->removable != isPrivate) {
        tab->highlighted = highlight;
        tab->removable = isPrivate;
        tabs->Rebuild();
    }
    if (select)
        tabs->Select(tabs->IndexOf(tab.Get()));
    return tab;
}

void MsgChannelData::AppendMessage(const IntrusivePtr<MSGData>& message)
{
    if (!message)
        return;
    const bool own = owner && owner->IsOwnLine(*message);
    // The mark stays until the channel is shown. The player's own lines do not set it, and a
    // channel on screen does not keep it.
    highlight = (highlight || (IsPersonal() && !own)) && !IsShown();
    GUIEditBox* view = owner ? owner->GetView().Get() : nullptr;
    // Without widgets only the message is kept. Emptying the cached text marks it as out of date,
    // so that RenderText builds it anew from the messages.
    if (!view || !owner->GetTabs()) {
        messages.push_back(message);
        renderedText.clear();
        DropOldest();
        return;
    }
    // The tab comes first: the first tab of a strip is selected at once and shows the history without this line.
    // The strip is built again only when the tab is new or its flags changed.
    CreateTab(false);
    messages.push_back(message);
    const float width = owner->GetTextWidth();
    std::vector<std::string> lines;
    message->Format(lines, width, nullptr, true);
    // With an empty cache RenderText goes through all messages, this one included, and returns
    // true. Adding the lines then as well would put them into the text twice.
    if (!RenderText(width, false))
        AddRendered(lines);
    if (IsShown()) {
        // Both are asked before the append, which may move the end of the text. The view follows
        // the new line if it stood at the end or the line is the player's own; otherwise the
        // reader's place is kept.
        const int32_t firstLine = view->GetFirstVisibleLine();
        const bool atEnd = view->IsScrolledToEnd();
        // Scrolled within the update, so that the view is drawn once.
        view->BeginUpdate();
        for (const std::string& line : lines)
            view->AppendText(line, true);
        if (own || atEnd)
            view->ScrollToEnd();
        else
            view->ScrollToLine(firstLine);
        view->EndUpdate();
    }
    // Runs after the view got the new line, because it removes lines from the view by the counts
    // in m_rendered, which already include that line.
    DropOldest();
}

bool MsgChannelData::RenderText(float width, bool force)
{
    // Empty text means "not rendered", so clearing renderedText is enough to have it built again.
    // Returns whether it was built in this call.
    if (!renderedText.empty() && !force)
        return false;
    renderedText.clear();
    m_rendered.clear();
    std::vector<std::string> lines;
    for (const IntrusivePtr<MSGData>& message : messages) {
        message->Format(lines, width, nullptr, true);
        AddRendered(lines);
    }
    return true;
}

void MsgChannelData::Clear()
{
    messages.clear();
    renderedText.clear();
    m_rendered.clear();
    // The view holds its own copy of the text, so it is emptied separately.
    if (IsShown())
        owner->GetView()->ClearText();
}

void MsgChannelData::AddRendered(const std::vector<std::string>& lines)
{
    // Each message's byte count includes the line feeds in front of its lines, except before the
    // very first line of the text. "ab" followed by a message of "cd" and "e" gives 2 and 5 bytes,
    // together the 7 of "ab\ncd\ne". DropOldest relies on that sum.
    Rendered rendered;
    rendered.lines = static_cast<int32_t>(lines.size());
    for (const std::string& line : lines) {
        if (!renderedText.empty()) {
            renderedText += '\n';
            ++rendered.bytes;
        }
        renderedText += line;
        rendered.bytes += line.size();
    }
    m_rendered.push_back(rendered);
}

void MsgChannelData::DropOldest()
{
    if (messages.size() <= kMaxMessages)
        return;
    // Cuts down to kDropBatch below the limit instead of just to it, so the costly removal comes
    // once in kDropBatch + 1 new messages and not with each.
    const size_t count = messages.size() - (kMaxMessages - kDropBatch);
    messages.erase(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(count));
    // The records must have matched the messages one to one before the erase. If they did not, the
    // byte counts cannot be used and the cache is dropped for RenderText to rebuild.
    if (renderedText.empty() || m_rendered.size() != messages.size() + count) {
        renderedText.clear();
        m_rendered.clear();
        return;
    }
    size_t bytes = 0;
    int32_t lines = 0;
    for (size_t index = 0; index < count; ++index) {
        bytes += m_rendered.front().bytes;
        lines += m_rendered.front().lines;
        m_rendered.pop_front();
    }
    // The first line left loses the line feed that joined it to the dropped ones.
    if (bytes < renderedText.size() && renderedText[bytes] == '\n') {
        ++bytes;
        // The message that is now first gives up the same byte, so that the counts still add up to
        // the text. Dropping "ab" from "ab\ncd\ne" removes 3 bytes, and the next record goes from
        // 5 to 4 for "cd\ne". Messages that gave no lines have 0 bytes and are skipped.
        for (Rendered& rendered : m_rendered) {
            if (rendered.bytes > 0) {
                --rendered.bytes;
                break;
            }
        }
    }
    renderedText.erase(0, bytes);
    if (!IsShown())
        return;
    GUIEditBox& view = *owner->GetView();
    // The view is left alone when the dropped messages had no lines, or when they would take all
    // the lines it has.
    if (lines <= 0 || lines >= view.GetLineCount())
        return;
    const bool atEnd = view.IsScrolledToEnd();
    const int32_t firstLine = view.GetFirstVisibleLine();
    view.BeginUpdate();
    // The selection ends at the start of the first line that stays, so the line feed before it
    // goes too.
    view.SetSelection(GUIEditBox::Position { 0, 0 }, GUIEditBox::Position { 0, lines });
    view.DeleteSelection();
    if (atEnd)
        view.ScrollToEnd();
    else
        view.ScrollToLine(std::max(firstLine - lines, 0));
    view.EndUpdate();
}

bool MsgChannelData::IsShown() const
{
    // Goes by the selected tab, not by the active channel. A true result also promises an owner
    // and a view, which Clear and DropOldest use without a further test.
    return owner && owner->GetView() && owner->GetSelectedChannel().Get() == this;
}

MessageManager::~MessageManager()
{
    // The strip holds a bare pointer to this object and the report button a handler that captured
    // it; both must be gone before the object is.
    BindGui(nullptr, nullptr, nullptr);
}

IntrusivePtr<MsgChannelData> MessageManager::CreateChannel(const std::string& name, bool createTab, bool select)
{
    const int32_t code = ChannelCodeOf(name);
    // These two codes stand for whichever channel is selected or active, so no channel can be made
    // under them.
    if (code == kChannelSelected || code == kChannelActive)
        return nullptr;
    // No search for an existing channel is made here; a caller that wants one channel per name
    // calls FindChannel first.
    IntrusivePtr<MsgChannelData> channel
        = MakeCounted<MsgChannelData>(MakeChannelKey(name), CanonicalName(name, code), this);
    channel->isPrivate = code == kChannelPrivate;
    // The channel must be in the list before its tab is made: the first tab is selected at once,
    // and OnTabSelected looks the channel up by serial.
    channels.push_back(channel);
    if (createTab)
        channel->CreateTab(select);
    return channel;
}

IntrusivePtr<MsgChannelData> MessageManager::FindChannel(const std::string& name) const
{
    const int32_t code = ChannelCodeOf(name);
    if (code == kChannelActive)
        return GetActiveChannel();
    if (code == kChannelSelected)
        return GetSelectedChannel();
    // Keys are compared, not names, so a channel from an earlier battle, location or clan is not
    // found under the current one. Case is ignored.
    const std::string wanted = ToLowerCodePage(MakeChannelKey(name));
    for (const IntrusivePtr<MsgChannelData>& channel : channels) {
        if (ToLowerCodePage(channel->key) == wanted)
            return channel;
    }
    return nullptr;
}

IntrusivePtr<MsgChannelData> MessageManager::FindChannelById(uint64_t serial) const
{
    for (const IntrusivePtr<MsgChannelData>& channel : channels) {
        if (channel->serial == serial)
            return channel;
    }
    return nullptr;
}

IntrusivePtr<MsgChannelData> MessageManager::ChannelOfTab(int32_t index) const
{
    IntrusivePtr<GUITabItem> tab = m_tabs ? m_tabs->GetItem(index) : nullptr;
    return tab ? FindChannelById(static_cast<uint64_t>(tab->id)) : nullptr;
}

IntrusivePtr<MsgChannelData> MessageManager::GetSelectedChannel() const
{
    return m_tabs ? ChannelOfTab(m_tabs->GetSelected()) : nullptr;
}

IntrusivePtr<MsgChannelData> MessageManager::GetActiveChannel() const
{
    // Without a marked channel the selected tab's channel stands in; the result is null when there
    // is none either.
    for (const IntrusivePtr<MsgChannelData>& channel : channels) {
        if (channel->active)
            return channel;
    }
    return GetSelectedChannel();
}

void MessageManager::SetActiveChannel(const IntrusivePtr<MsgChannelData>& channel)
{
    // All marks are cleared first, so that at most one channel is active. Passing null leaves
    // none, and GetActiveChannel falls back on the selection.
    for (const IntrusivePtr<MsgChannelData>& each : channels)
        each->active = false;
    if (channel)
        channel->active = true;
}

void MessageManager::HideChannels(const std::string& name)
{
    if (!m_tabs)
        return;
    // The update bracket joins the removal of several tabs into one change of the strip.
    m_tabs->BeginUpdate();
    for (const IntrusivePtr<MsgChannelData>& channel : channels) {
        if (channel->name == name)
            channel->SetHidden(true);
    }
    m_tabs->EndUpdate();
}

void MessageManager::RemoveChannels(const std::string& name)
{
    // The list is cleaned also without a strip, so that a screen's channels never outlive it.
    if (m_tabs) {
        m_tabs->BeginUpdate();
        for (const IntrusivePtr<MsgChannelData>& channel : channels) {
            if (channel->name == name)
                channel->SetHidden(true);
        }
    }
    // The flag that SetHidden set is taken back, so a removed channel that is still held elsewhere
    // does not stay marked as hidden.
    for (const IntrusivePtr<MsgChannelData>& channel : channels) {
        if (channel->name == name)
            channel->hidden = false;
    }
    // Tabs go first and channels after: a tab finds its channel through this list.
    std::erase_if(channels, [&](const IntrusivePtr<MsgChannelData>& channel) { return channel->name == name; });
    if (m_tabs)
        m_tabs->EndUpdate();
}

void MessageManager::RebuildTabs()
{
    // BindGui makes no tabs itself, so a newly bound strip is filled from the kept channels here,
    // except for hidden ones.
    if (!m_tabs)
        return;
    m_tabs->BeginUpdate();
    for (const IntrusivePtr<MsgChannelData>& channel : channels) {
        if (!channel->hidden)
            channel->CreateTab(false);
    }
    m_tabs->EndUpdate();
}

void MessageManager::BindGui(
    const IntrusivePtr<GUITab>& tabs, const IntrusivePtr<GUIEditBox>& view, const IntrusivePtr<GUIEditBox>& input)
{
    // A strip being replaced may live on, so its handlers and its pointer to this object are
    // removed.
    if (m_tabs && m_tabs != tabs) {
        for (int32_t event : { kTabSelectedEvent, kTabActivatedEvent, kTabClosedEvent })
            m_tabs->SetHandler(event, nullptr);
        m_tabs->SetUserData(0);
    }
    // The button is released and looked up again at each binding, even with the same strip,
    // because it belongs to the strip's screen.
    if (m_reportButton) {
        m_reportButton->SetHandler(GUIComponent::kClick, nullptr);
        m_reportButton = nullptr;
    }
    m_input = input;
    m_tabs = tabs;
    if (tabs) {
        // The strip's callbacks are plain functions: they find this model through the strip.
        tabs->SetUserData(static_cast<int64_t>(reinterpret_cast<intptr_t>(this)));
        tabs->SetHandler(kTabSelectedEvent, OnTabSelected);
        tabs->SetHandler(kTabActivatedEvent, OnTabActivated);
        tabs->SetHandler(kTabClosedEvent, OnTabClosed);
        GUIScreen* screen = tabs->GetScreen();
        m_reportButton = screen ? screen->GetComponent(kReportButtonName) : nullptr;
        if (m_reportButton) {
            m_reportButton->SetHandler(
                GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnReportButton(); });
            m_reportButton->SetVisible(IsOwnStatusPlain());
        }
    }
    // The text width comes from the view, so text rendered for another view is dropped and built
    // again when next needed.
    if (view != m_view) {
        for (const IntrusivePtr<MsgChannelData>& channel : channels)
            channel->renderedText.clear();
    }
    m_view = view;
    // A new binding starts without an active channel. Private channels are marked as such again,
    // which makes their tabs closable.
    for (const IntrusivePtr<MsgChannelData>& channel : channels) {
        channel->active = false;
        if (channel->GetCode() == kChannelPrivate)
            channel->isPrivate = true;
    }
}

IntrusivePtr<MSGData> MessageManager::Update()
{
    if (onApprovalRequested)
        onApprovalRequested();
    // Without strip or view nothing is popped, so lines wait in the queue until a screen is bound.
    if (!m_view || !m_tabs)
        return nullptr;
    CycleTabs();
    // At most one line is delivered per call; it is also returned to the caller, null when the
    // queue was empty.
    IntrusivePtr<MSGData> message = MessageQueue::Instance()->Pop();
    if (message)
        DeliverMessage(message);
    return message;
}

void MessageManager::CycleTabs()
{
    IntrusivePtr<Keyboard> keyboard = InputManager::Instance()->GetKeyboard();
    int modifier = 0;
    const int key = keyboard ? keyboard->ScanKeys(modifier) : 0;
    const int previous = s_lastKey;
    // Stored before the tests that may leave the method, so that a released key is noticed and the
    // next press counts as new.
    s_lastKey = key;
    if (key != KEY_TAB || key == previous || !IsKeyHeld(*keyboard, KEY_LCONTROL, KEY_RCONTROL))
        return;
    IntrusivePtr<GUIComponent> strip = m_tabs->GetComponent();
    IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
    // The keys work only while the strip is visible and its screen is the topmost one, so a popup
    // above it stops the switching.
    if (!strip || !strip->IsVisible() || !top || top.Get() != m_tabs->GetScreen())
        return;
    const int32_t count = m_tabs->GetItemCount();
    if (count == 0)
        return;
    const bool back = IsKeyHeld(*keyboard, KEY_LSHIFT, KEY_RSHIFT);
    const int32_t selected = m_tabs->GetSelected();
    // Without a selection it starts at the last tab going back, else at the first. Going back adds
    // count - 1 instead of subtracting 1, which keeps the remainder from turning negative: with 4
    // tabs, tab 0 leads to (0 + 3) % 4 = 3.
    int32_t next = back ? count - 1 : 0;
    if (selected >= 0)
        next = (selected + (back ? count - 1 : 1)) % count;
    m_tabs->Select(next);
    const IntrusivePtr<GUITabStyle>& style = m_tabs->GetStyle();
    if (style && style->switchSound)
        style->switchSound->Play();
}

bool MessageManager::IsOwnLine(const MSGData& message) const
{
    // A system line has no sender and is not the player's own, even while ownNick is still empty.
    return !message.sender.empty() && ToLowerCodePage(message.sender) == ToLowerCodePage(ownNick);
}

void MessageManager::DeliverMessage(const IntrusivePtr<MSGData>& message)
{
    if (!message)
        return;
    const bool fromMe = IsOwnLine(*message);
    const int32_t code = ChannelCodeOf(message->channel);
    // When Bob writes to Ann, the line arrives at Ann with her as channel and Bob as sender, so
    // the target becomes Bob. Her answer names Bob as channel already, and both land in the same
    // one.
    std::string target = message->channel;
    // A private line names its partner as the channel only when the own player sent it.
    if (code == kChannelPrivate && !fromMe && !message->IsSystem())
        target = message->sender;
    else if (code < kChatChannelCount && message->IsSystem())
        target = ChatChannelNames[code];
    IntrusivePtr<MsgChannelData> channel = FindChannel(target);
    // A line for a hidden common channel goes to the active one instead. A hidden private channel
    // keeps its line, and AppendMessage brings its tab back.
    if (channel && channel->hidden && code != kChannelPrivate)
        channel = GetActiveChannel();
    // A new private channel is made without a tab, since AppendMessage makes one when the line
    // goes in. Other lines without a channel go to the active one.
    if (!channel)
        channel = code == kChannelPrivate ? CreateChannel(target, false, false) : GetActiveChannel();
    if (!channel) {
        LogLine(LogLevelInfo) << "Chat: no channel for a line on \"" << OutsideText(message->channel)
                              << "\"; it is dropped";
        return;
    }
    if (channel->IsPersonal() && !Application::Instance()->IsActive() && onWindowFlashRequested)
        onWindowFlashRequested();
    // Only the server or the player himself may empty a channel.
    if (ClearCommandIndexOf(message->text) == 0 && (message->IsSystem() || fromMe))
        channel->Clear();
    else
        channel->AppendMessage(message);
}

void MessageManager::ParseChatTarget(
    const std::string& line, std::string& target, std::string& body, bool useSelected) const
{
    target.clear();
    // Until a prefix is found the whole line is the body, slash included.
    body = line;
    if (line.empty())
        return;
    const TargetPrefix* matched = nullptr;
    if (line.size() >= kMinPrefixedLine && line.front() == '/') {
        for (const TargetPrefix& prefix : kTargetPrefixes) {
            if (StartsWith(line, prefix.typed) || StartsWith(line, prefix.cyrillic)) {
                matched = &prefix;
                break;
            }
        }
    }
    if (matched) {
        // Skips the prefix and all spaces after it. "/w Bob hello" leaves "Bob hello", which gives
        // target "Bob" and body "hello"; "/c hello" gives "$c" and "hello". A private prefix
        // followed by a single word names no target, and that word becomes the body.
        const size_t start = line.find_first_not_of(' ', line.find(' '));
        const std::string rest = start == std::string::npos ? std::string() : line.substr(start);
        const size_t space = rest.find(' ');
        if (matched->channel) {
            target = matched->channel;
            body = rest;
        } else if (space != std::string::npos) {
            target = rest.substr(0, space);
            body = rest.substr(space + 1);
        } else {
            body = rest;
        }
    }
    // A target typed by prefix goes before the selected channel. Without useSelected the target
    // may stay empty, and the caller has to handle that.
    if (!useSelected || !target.empty())
        return;
    if (IntrusivePtr<MsgChannelData> selected = GetSelectedChannel())
        target = selected->name;
}

void MessageManager::OnTabSelected(const IntrusivePtr<GUITab>& tabs, int32_t index)
{
    // The owner is null when the strip has been unbound, and the channel is null when the tab's
    // serial is not in the list; either way nothing happens.
    MessageManager* self = tabs ? OwnerOf(*tabs) : nullptr;
    IntrusivePtr<MsgChannelData> channel = self ? self->ChannelOfTab(index) : nullptr;
    if (!channel)
        return;
    if (self->m_input) {
        self->m_input->SetTextColor(channel->isPrivate ? kPrivateInputColor : kCommonInputColor);
        self->m_input->SetFocus(true);
    }
    // The mark is kept both in the channel and in its tab, so both are cleared.
    channel->highlight = false;
    if (IntrusivePtr<GUITabItem> tab = tabs->GetItem(index))
        tab->highlighted = false;
    self->ShowChannel(*channel);
}

void MessageManager::ShowChannel(MsgChannelData& channel)
{
    if (!m_view)
        return;
    // Renders only if the cache is empty; otherwise switching tabs reuses the text built before.
    channel.RenderText(GetTextWidth(), false);
    m_view->BeginUpdate();
    m_view->SetText(channel.renderedText);
    m_view->EndUpdate();
    m_view->ScrollToEnd();
}

void MessageManager::OnTabActivated(const IntrusivePtr<GUITab>& tabs, int32_t index)
{
    MessageManager* self = tabs ? OwnerOf(*tabs) : nullptr;
    IntrusivePtr<MsgChannelData> channel = self ? self->ChannelOfTab(index) : nullptr;
    if (!channel)
        return;
    const int32_t code = channel->GetCode();
    // A double click on the clan tab sends the clan command with the own clan's id, or 0 without a
    // player. On a private tab it asks about the partner, whose nick is the channel's name.
    if (code == kChannelClan && self->onChatSendRequested) {
        const IntrusivePtr<Player>& player = SessionState::Instance()->GetOwnPlayer();
        self->onChatSendRequested("", kClanInfoCommand + std::to_string(player ? player->clanId : 0));
    } else if (code == kChannelPrivate && self->onWhoisRequested) {
        self->onWhoisRequested(channel->name);
    }
}

void MessageManager::OnTabClosed(const IntrusivePtr<GUITab>& tabs, int32_t index)
{
    MessageManager* self = tabs ? OwnerOf(*tabs) : nullptr;
    // Closing only hides the channel. Its messages stay, so the next line from the same partner
    // brings the tab back with its history.
    if (IntrusivePtr<MsgChannelData> channel = self ? self->ChannelOfTab(index) : nullptr)
        channel->SetHidden(true);
}

void MessageManager::OnReportButton()
{
    auto popup = MakeCounted<PopupScreen>(kPopupInput, "");
    if (!popup->IsLoaded()) {
        LogLine(LogLevelWarning) << "Chat: the report to the moderators cannot be typed without its popup";
        return;
    }
    popup->SetMessageText(Text(kReportPromptKey), 0, 0);
    popup->SetYesCaption(Text(kOkKey));
    popup->SetNoCaption(Text(kCancelKey));
    if (IntrusivePtr<GUIEditBox> box = popup->GetEditBox()) {
        box->SetMaxTextLength(kReportLength);
        box->SetVisible(true);
        box->SetFocus(true);
    }
    // The handler gets the base screen type, so the popup is recovered by a cast before its text
    // is read. It also captures this object, which must therefore outlive the popup.
    popup->SetYesCallback([this](GUIScreen& screen) {
        if (auto* closed = dynamic_cast<PopupScreen*>(&screen))
            OnReportConfirmed(closed->GetResult());
    });
    ScreenManager::Instance()->Push(popup, 0, true);
}

void MessageManager::OnReportConfirmed(const std::string& text)
{
    // A confirmed but empty report sends nothing.
    if (!text.empty() && onChatSendRequested)
        onChatSendRequested(ChatChannelNames[kChannelModerator], text);
}

float MessageManager::GetTextWidth() const
{
    // AppendMessage and ShowChannel both take the width from here, so new lines and rebuilt
    // history are formatted alike.
    return m_view ? m_view->GetWidth() - kTextMargin : 0;
}

MessageManager* MessageManager::OwnerOf(const GUITab& tabs)
{
    // Reverses the casts made in BindGui. The 0 stored on unbinding becomes a null pointer, which
    // the callbacks test for.
    return reinterpret_cast<MessageManager*>(static_cast<intptr_t>(tabs.GetUserData()));
}

std::string MakeChannelKey(const std::string& name)
{
    // The id after "$" separates channels that share a name: in game 7 a battle channel's key ends
    // in "$7", in the next game in another number. Without a player the location and clan ids
    // count as 0. Other channels keep their plain name, so their history carries over.
    // HideChannels and RemoveChannels compare names and thus reach every channel of a name,
    // whatever its id.
    const int32_t code = ChannelCodeOf(name);
    const IntrusivePtr<Player>& player = SessionState::Instance()->GetOwnPlayer();
    switch (code) {
    case kChannelBattleCommon:
    case kChannelBattleTeam:
        return name + "$" + std::to_string(SessionState::Instance()->GetGameId());
    case kChannelNone:
        return name + "$" + std::to_string(player ? player->locationId : 0);
    case kChannelClan:
        return name + "$" + std::to_string(player ? player->clanId : 0);
    default:
        return name;
    }
}
