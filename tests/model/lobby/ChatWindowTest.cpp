/*
 * Tests the chat manager against a real tab strip, a message view and an input box loaded from a
 * sample screen. The fixture supplies an own player, a clan and recording callbacks, then binds
 * the manager to the widgets. A test line usually travels from the message queue through one frame
 * and one manager update into a channel, and from there into the tab strip and the view. Order
 * matters: the sample is opened first, the manager is bound before channels are used, and it is
 * unbound again before the screen is torn down. Tests that loop over a table share one manager, so
 * they remove their channels between cases.
 */
#include "core/app/Application.h"
#include "core/util/TextCase.h"
#include "gui/EditBoxText.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIScreen.h"
#include "gui/GUITab.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "model/lobby/ChannelCode.h"
#include "model/lobby/ClanTagBlock.h"
#include "model/lobby/MessageManager.h"
#include "model/lobby/MessageQueue.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"
#include "support/EngineEvents.h"
#include "support/GuiSampleTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine_events::Key;

constexpr const char* kChatWindowSample = "/-gui/samples/chat.xml";
// Private lines are recognised by comparing sender and channel with this nick. One case spells it
// "ME" to show that letter case does not count.
constexpr const char* kChatWindowOwnNick = "Me";
// This number appears as text in later expectations, "#{clan4}" in the tab captions and "/claninfo
// 4" in the double click test, so those literals have to change with it.
constexpr uint16_t kClanId = 4;
// Somewhere over the window's background.
constexpr float kChatWindowIdleX = 0;
constexpr float kChatWindowIdleY = 135;

IntrusivePtr<MSGData> Line(const std::string& sender, const std::string& channel, const std::string& text)
{
    return MakeCounted<MSGData>(sender, channel, text);
}

// A line as a view shows it: without its colour codes.
std::string ShownText(const std::string& line)
{
    // Copies character by character but jumps over each run from "#{!" to its closing brace, so
    // "#{!x}hi" gives "hi". Other tags such as "#{clan4}" are kept, and so is a "#{!" that has no
    // closing brace.
    std::string shown;
    for (size_t at = 0; at < line.size();) {
        if (line.compare(at, 3, "#{!") == 0 && line.find('}', at) != std::string::npos) {
            at = line.find('}', at) + 1;
            continue;
        }
        shown += line[at++];
    }
    return shown;
}

class ChatWindow : public GuiSampleTest {
protected:
    void SetUp() override
    {
        OpenSample(kChatWindowSample);
        // A fatal assertion inside OpenSample returns only from that helper. Without this check
        // the set-up would go on and use a screen that failed to load.
        if (HasFatalFailure())
            return;
        player = MakeCounted<Player>();
        player->SetNick(kChatWindowOwnNick);
        player->clanId = kClanId;
        // The location channel falls back to this id for its caption when there is no area title,
        // which is where "$7" in TabCaptionsByChannel comes from.
        player->locationId = 7;
        clans = MakeCounted<ClanTagBlock>();
        auto clan = MakeCounted<ClanTag>();
        clan->clanId = kClanId;
        clan->name = "Wolves";
        clans->Add(clan);
        SessionState::Stores stores;
        // The stores receive the addresses of the fixture's own pointers, so these members have to
        // stay in place for as long as the session state uses them.
        stores.ownPlayer = &player;
        stores.allClans = &clans;
        SessionState::Instance()->AttachStores(stores);
        tabs = screen->GetObject<GUITab>("tabs");
        view = screen->GetObject<GUIEditBox>("view");
        input = screen->GetObject<GUIEditBox>("input");
        ASSERT_TRUE(tabs && view && input);
        manager.ownNick = kChatWindowOwnNick;
        // Each request is recorded as target, bar, text. An empty target therefore leaves a
        // leading bar, as in "|/claninfo 4".
        manager.onChatSendRequested = [this](const std::string& target, const std::string& text) {
            sent.push_back(target + "|" + text);
            return true;
        };
        manager.onWhoisRequested = [this](const std::string& nick) {
            sent.push_back("whois|" + nick);
            return true;
        };
        manager.onWindowFlashRequested = [this] { ++flashes; };
    }

    void TearDown() override
    {
        // The manager is a member and is destroyed only after TearDown has finished, so it must
        // let go of the widgets before the base class takes the screen down.
        manager.BindGui(nullptr, nullptr, nullptr);
        GuiSampleTest::TearDown();
    }

    // Separate from SetUp because some tests need lines to arrive before a chat is bound, or need
    // the player's flags changed before the binding.
    void Bind() { manager.BindGui(tabs, view, input); }

    // The sample's usual channels: location, trade and clan, the location one selected.
    void OpenChannels()
    {
        // The creation order matches the strip order, so the tests can count on index 0 for
        // location, 1 for trade and 2 for clan.
        Bind();
        location = manager.CreateChannel("", true, true);
        trade = manager.CreateChannel("$t", true, false);
        clan = manager.CreateChannel("$c", true, false);
        ASSERT_TRUE(location && trade && clan);
    }

    // One frame, then the chat's update, as the hosting screen runs it.
    IntrusivePtr<MSGData> Step()
    {
        Frame(kChatWindowIdleX, kChatWindowIdleY);
        // An update takes at most one line off the queue and returns it, or returns null when it
        // took none.
        return manager.Update();
    }

    // Handles exactly the given line only if the queue was empty before. With older lines still
    // waiting, the single step would take the oldest of them instead.
    void Deliver(const IntrusivePtr<MSGData>& line)
    {
        MessageQueue::Instance()->Push(line);
        Step();
    }

    // Returns channel names in strip order, not the text drawn on the tabs. The location channel
    // therefore shows up as an empty string.
    std::vector<std::string> TabCaptions()
    {
        std::vector<std::string> captions;
        for (int32_t index = 0; index < tabs->GetItemCount(); ++index)
            captions.push_back(manager.ChannelOfTab(index)->name);
        return captions;
    }

    int32_t TabOf(const IntrusivePtr<MsgChannelData>& channel)
    {
        // Tabs are keyed by the channel's serial, not by its name or position, so the index is
        // looked up afresh on each call and stays right after tabs are inserted or removed.
        return tabs->IndexOf(tabs->FindItem(static_cast<int64_t>(channel->serial)).Get());
    }

    // Selects through the strip, the way a user would, so the manager has to react to the strip's
    // selection. The channel must have a tab at that moment.
    void Select(const IntrusivePtr<MsgChannelData>& channel) { tabs->Select(TabOf(channel)); }

    // The strip draws its tabs from a fixed pool of components, and a slot says which tab it shows
    // through the tag of its first child. Hidden slots are skipped because they may carry a tag
    // left from earlier use. The result is null when no visible slot shows the channel.
    IntrusivePtr<GUIComponent> TabComponent(const IntrusivePtr<MsgChannelData>& channel)
    {
        for (int32_t slot = 0; slot < GUITab::kPoolSize; ++slot) {
            IntrusivePtr<GUIComponent> component = tabs->GetTabComponent(slot);
            if (component && component->IsOwnVisible() && component->GetChildren()[0]->GetTag() == TabOf(channel))
                return component;
        }
        return nullptr;
    }

    IntrusivePtr<Player> player;
    IntrusivePtr<ClanTagBlock> clans;
    IntrusivePtr<GUITab> tabs;
    IntrusivePtr<GUIEditBox> view;
    IntrusivePtr<GUIEditBox> input;
    MessageManager manager;
    // These three are null until OpenChannels runs, and are replaced each time it runs again.
    IntrusivePtr<MsgChannelData> location;
    IntrusivePtr<MsgChannelData> trade;
    IntrusivePtr<MsgChannelData> clan;
    std::vector<std::string> sent;
    int32_t flashes { 0 };
};

// The strip holds three tabs, so index 2 plus one wraps to 0, and index 0 minus one wraps to 2.
TEST_F(ChatWindow, CtrlTabSwitchesOncePerPressAndWraps)
{
    struct Case {
        const char* what;
        bool ctrl;
        bool shift;
        int32_t from;
        int32_t to;
    };
    const Case cases[] = {
        { "Ctrl+Tab goes to the next tab", true, false, 0, 1 },
        { "Ctrl+Tab on the last tab wraps to the first", true, false, 2, 0 },
        { "Ctrl+Shift+Tab goes back", true, true, 1, 0 },
        { "Ctrl+Shift+Tab on the first tab selects the last", true, true, 0, 2 },
        { "Tab alone does nothing", false, false, 1, 1 },
    };
    OpenChannels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tabs->Select(c.from);
        if (c.ctrl)
            engine_events::PressKey(Key::LeftCtrl);
        if (c.shift)
            engine_events::PressKey(Key::LeftShift);
        engine_events::PressKey(Key::Tab);
        // The keys stay down for four frames. If the switch followed the held state instead of the
        // press, a case starting at tab 0 would move on past tab 1.
        for (int frame = 0; frame < 4; ++frame)
            Step();
        EXPECT_EQ(tabs->GetSelected(), c.to) << "held over several frames, the keys switch once";
        engine_events::ReleaseKey(Key::Tab);
        engine_events::ReleaseKey(Key::LeftShift);
        engine_events::ReleaseKey(Key::LeftCtrl);
        // A frame with the keys up lets the release be seen, so the next case starts with a new
        // press.
        Step();
    }
}

// A second screen is put on top of the one with the chat. The first tab has to stay selected
// although the keys are pressed and the chat is still updated.
TEST_F(ChatWindow, CtrlTabLeavesAStripThatIsNotOnTheTopScreen)
{
    OpenChannels();
    auto cover = MakeCounted<GUIScreen>();
    ASSERT_TRUE(cover->Load(kChatWindowSample));
    ScreenManager::Instance()->Push(cover, 0, true);
    engine_events::PressKey(Key::LeftCtrl);
    engine_events::PressKey(Key::Tab);
    Step();
    EXPECT_EQ(tabs->GetSelected(), 0);
    engine_events::ReleaseKey(Key::Tab);
    engine_events::ReleaseKey(Key::LeftCtrl);
}

// The partner is whichever side of the line is not the own player: the sender for "Bob" to "Me",
// the channel for "Me" to "Bob". Only the incoming line highlights the tab, since an echo of one's
// own words is nothing new.
TEST_F(ChatWindow, PrivateLinesGoToThePartnersChannel)
{
    struct Case {
        const char* what;
        const char* sender;
        const char* channel;
        bool highlighted;
    };
    const Case cases[] = {
        { "a line from a new partner", "Bob", kChatWindowOwnNick, true },
        { "the own line echoed with the partner as channel", kChatWindowOwnNick, "Bob", false },
        { "the own nick in another letter case", "ME", "bob", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The channel takes its spelling from the line that created it, so an earlier case may
        // have left either "Bob" or "bob".
        manager.RemoveChannels("Bob");
        manager.RemoveChannels("bob");
        OpenChannels();
        const size_t before = manager.channels.size();
        Deliver(Line(c.sender, c.channel, "hello"));
        ASSERT_EQ(manager.channels.size(), before + 1);
        IntrusivePtr<MsgChannelData> partner = manager.channels.back();
        EXPECT_EQ(ToLowerCodePage(partner->name), "bob");
        EXPECT_FALSE(manager.FindChannel(kChatWindowOwnNick)) << "no channel is named after the own nick";
        EXPECT_TRUE(partner->isPrivate);
        EXPECT_EQ(partner->messages.size(), 1u);
        IntrusivePtr<GUITabItem> tab = tabs->FindItem(static_cast<int64_t>(partner->serial));
        ASSERT_TRUE(tab);
        EXPECT_TRUE(tab->rightAligned);
        EXPECT_TRUE(tab->removable);
        EXPECT_EQ(tab->highlighted, c.highlighted);
        EXPECT_EQ(partner->highlight, c.highlighted);
        EXPECT_EQ(manager.GetSelectedChannel(), location) << "the new tab is not selected";
        // The next pass calls OpenChannels again and should get new channels, not ones with
        // history from this case.
        manager.RemoveChannels("");
        manager.RemoveChannels("$t");
        manager.RemoveChannels("$c");
    }
}

TEST_F(ChatWindow, AClosedPrivateTabReopensWithItsHistory)
{
    OpenChannels();
    Deliver(Line("Bob", kChatWindowOwnNick, "first"));
    IntrusivePtr<MsgChannelData> bob = manager.FindChannel("Bob");
    ASSERT_TRUE(bob);
    IntrusivePtr<GUIComponent> tab = TabComponent(bob);
    ASSERT_TRUE(tab);
    // The second child of a tab component is its close button, and the click is handed straight to
    // the strip's event handler.
    tabs->OnComponentEvent(GUIComponent::kClick, *tab->GetChildren()[1]);
    EXPECT_TRUE(bob->hidden);
    EXPECT_FALSE(tabs->FindItem(static_cast<int64_t>(bob->serial))) << "closing takes the tab off the strip";
    EXPECT_EQ(manager.FindChannel("Bob"), bob) << "the channel stays";

    // The second line must bring the same channel object back onto the strip, with the first line
    // still in it.
    Deliver(Line("Bob", kChatWindowOwnNick, "second"));
    EXPECT_FALSE(bob->hidden);
    ASSERT_TRUE(tabs->FindItem(static_cast<int64_t>(bob->serial)));
    ASSERT_EQ(bob->messages.size(), 2u);
    Select(bob);
    ASSERT_EQ(view->GetLineCount(), 2);
    // The shown line holds more than the message text, so the test searches for the word and does
    // not compare the whole line.
    EXPECT_NE(view->GetLine(0)->GetText(0, GUIEditBox::kWholeLine, false).find("first"), std::string::npos);
    EXPECT_NE(view->GetLine(1)->GetText(0, GUIEditBox::kWholeLine, false).find("second"), std::string::npos);
}

TEST_F(ChatWindow, ALineForAHiddenChannelGoesToTheActiveOne)
{
    struct Case {
        const char* what;
        bool tradeActive;
        const char* expected;
    };
    // The clan tab is selected in both cases. With trade active the line lands in "$t", which
    // shows that the active channel comes before the selected one; with no active channel it lands
    // in "$c".
    const Case cases[] = {
        { "the active channel", true, "$t" },
        { "the selected channel without an active one", false, "$c" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenChannels();
        Select(clan);
        manager.SetActiveChannel(c.tradeActive ? trade : nullptr);
        manager.HideChannels("");
        EXPECT_TRUE(location->hidden);
        Deliver(Line("Ann", "", "in the square"));
        EXPECT_TRUE(location->messages.empty());
        EXPECT_EQ(manager.FindChannel(c.expected)->messages.size(), 1u);
        manager.RemoveChannels("");
        manager.RemoveChannels("$t");
        manager.RemoveChannels("$c");
    }
}

// The chat is bound here but has no channels at all, so there is neither an active nor a selected
// one to fall back on.
TEST_F(ChatWindow, ALineWithNowhereToGoIsDroppedWithALogLine)
{
    Bind();
    Deliver(Line("Ann", "$t", "anyone?"));
    EXPECT_TRUE(manager.channels.empty());
    EXPECT_TRUE(log->Contains("Chat: no channel for a line on \"$t\"; it is dropped"));
}

TEST_F(ChatWindow, ClearCommandEmptiesTheChannelOnlyFromTheServerOrTheOwnPlayer)
{
    struct Case {
        const char* what;
        const char* sender;
        const char* text;
        size_t linesAfter;
    };
    // Two lines are in the channel before the command. A clear that is obeyed leaves 0, because
    // the command itself is not stored either; one from another player is kept as text and makes
    // 3.
    const Case cases[] = {
        { "a system line", "", "//$clear", 0 },
        { "the own player, any letter case", kChatWindowOwnNick, "//$CLEAR", 0 },
        { "another player's is an ordinary line", "Ann", "//$clear", 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenChannels();
        // The view shows only the selected channel, so trade has to be selected for the line
        // counts below to mean anything.
        Select(trade);
        Deliver(Line("Ann", "$t", "one"));
        Deliver(Line("Ann", "$t", "two"));
        ASSERT_EQ(view->GetLineCount(), 2);
        Deliver(Line(c.sender, "$t", c.text));
        EXPECT_EQ(trade->messages.size(), c.linesAfter);
        if (c.linesAfter == 0) {
            EXPECT_EQ(view->GetText(), "");
            EXPECT_TRUE(trade->renderedText.empty());
        } else {
            EXPECT_EQ(view->GetLineCount(), 3);
        }
        manager.RemoveChannels("");
        manager.RemoveChannels("$t");
        manager.RemoveChannels("$c");
    }
}

TEST_F(ChatWindow, TabsAreOrderedByChannelCodeThenName)
{
    Bind();
    // Channels are created out of order on purpose. Names are compared without regard to case: by
    // plain byte values "Zed" would come before "bob", since capital letters have the lower codes.
    manager.CreateChannel("Zed", true, false);
    manager.CreateChannel("$t", true, false);
    manager.CreateChannel("", true, true);
    manager.CreateChannel("bob", true, false);
    EXPECT_EQ(TabCaptions(), (std::vector<std::string> { "", "$t", "bob", "Zed" }));
    // Added last, so its tab has to be inserted in the middle of the strip and not just appended.
    IntrusivePtr<MsgChannelData> clanChannel = manager.CreateChannel("$c", true, false);
    EXPECT_EQ(TabCaptions(), (std::vector<std::string> { "", "$t", "$c", "bob", "Zed" }))
        << "the clan tab goes after trade and before the private tabs";
    IntrusivePtr<GUITabItem> tab = tabs->FindItem(static_cast<int64_t>(clanChannel->serial));
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->captions[GUITabItem::kNormal], "#{clan4}") << "the emblem alone when not selected";
    EXPECT_EQ(tab->captions[GUITabItem::kSelected], "#{clan4} Clan");
    EXPECT_FALSE(tab->rightAligned);
    EXPECT_FALSE(tab->removable);
}

TEST_F(ChatWindow, TabCaptionsByChannel)
{
    struct Case {
        const char* name;
        bool inArea;
        const char* normal;
        const char* selected;
    };
    const Case cases[] = {
        { "$bc", false, "Battle", "Battle" },
        { "$bt", false, "Team", "Team" },
        { "", true, "#{map16}", "#{map16} Harbour" },
        { "", false, "$7", "$7" },
        { "$t", false, "#{trade16}", "#{trade16} Trade" },
        { "$m", false, "#{warning16}", "#{warning16} Moderators" },
        { "Bob", false, "Bob", "Bob" },
    };
    Bind();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The title is set before the channel is created, because the captions are checked
        // straight after creation with no update in between.
        manager.currentAreaTitle = [&c] { return std::string(c.inArea ? "Harbour" : ""); };
        IntrusivePtr<MsgChannelData> channel = manager.CreateChannel(c.name, true, false);
        IntrusivePtr<GUITabItem> tab = tabs->FindItem(static_cast<int64_t>(channel->serial));
        ASSERT_TRUE(tab);
        EXPECT_EQ(tab->captions[GUITabItem::kNormal], c.normal);
        EXPECT_EQ(tab->captions[GUITabItem::kSelected], c.selected);
        // Two cases use the empty name, so the channel has to go before the next one is created
        // with a different area title.
        manager.RemoveChannels(channel->name);
    }
}

// Splits a typed line into a target and a body. Without a usable prefix the target is the selected
// channel, here "$t", or empty when the caller does not want the selection.
TEST_F(ChatWindow, ParseChatTargetSplitsPrefixes)
{
    struct Case {
        const char* line;
        bool useSelected;
        const char* target;
        const char* body;
    };
    // Several rows pin down edges. "/m x" stays ordinary text while "/m xy" is a command, so a
    // body of one character is not enough. Spaces before a nick are skipped, but only one is taken
    // after it, hence " text". "/w nick" has no message, so "nick" becomes the body. "/claninfo"
    // is not mistaken for "/c", and a capital "/W" is not a prefix. The bytes F6, E5, F1 and FC
    // work like w, t, c and m; the space after each also ends the hex escape.
    const Case cases[] = {
        { "", true, "", "" },
        { "hello", false, "", "hello" },
        { "hello", true, "$t", "hello" },
        { "/m x", true, "$t", "/m x" },
        { "/m xy", true, "$m", "xy" },
        { "/w nick  text", true, "nick", " text" },
        { "/w   nick text", false, "nick", "text" },
        { "/w nick", false, "", "nick" },
        { "/w nick", true, "$t", "nick" },
        { "/t  sell", false, "$t", "sell" },
        { "/c hi all", false, "$c", "hi all" },
        { "/ba go", false, "$bc", "go" },
        { "/bt go", false, "$bt", "go" },
        { "/claninfo 5", false, "", "/claninfo 5" },
        { "/claninfo 5", true, "$t", "/claninfo 5" },
        { "/\xF6 nick text", false, "nick", "text" },
        { "/\xE5 sell", false, "$t", "sell" },
        { "/\xF1 hi", false, "$c", "hi" },
        { "/\xFC help", false, "$m", "help" },
        { "/W nick text", false, "", "/W nick text" },
    };
    OpenChannels();
    Select(trade);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Starts with a leftover value so that the rows expecting an empty target prove that the
        // parser overwrites it.
        std::string target = "old";
        std::string body;
        manager.ParseChatTarget(c.line, target, body, c.useSelected);
        EXPECT_EQ(target, c.target);
        EXPECT_EQ(body, c.body);
    }
}

TEST_F(ChatWindow, LinesWaitInTheQueueUntilAChatIsBound)
{
    MessageQueue::Instance()->Push(Line("Ann", "", "early"));
    MessageQueue::Instance()->Push(Line("Ann", "", "later"));
    int approvals = 0;
    manager.onApprovalRequested = [&approvals] { ++approvals; };
    // Nothing is bound yet, so the update returns null and leaves both lines in the queue.
    EXPECT_FALSE(Step());
    EXPECT_EQ(MessageQueue::Instance()->GetCount(), 2u);
    EXPECT_EQ(approvals, 1) << "the approval check runs without a chat too";

    OpenChannels();
    IntrusivePtr<MSGData> first = Step();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "early");
    EXPECT_EQ(MessageQueue::Instance()->GetCount(), 1u) << "one line a frame";
    EXPECT_TRUE(Step());
    EXPECT_FALSE(Step());
    EXPECT_EQ(location->messages.size(), 2u);
    EXPECT_EQ(view->GetLineCount(), 2);
    // One approval check per update: one before binding, then two updates that took a line and one
    // that found the queue empty, which makes four.
    EXPECT_EQ(approvals, 4);
}

TEST_F(ChatWindow, SelectingATabShowsItsChannelAndColoursTheInput)
{
    struct Case {
        const char* channel;
        uint32_t color;
    };
    const Case cases[] = { { "Bob", MessageManager::kPrivateInputColor }, { "$t", MessageManager::kCommonInputColor } };
    OpenChannels();
    Deliver(Line("Bob", kChatWindowOwnNick, "psst"));
    Deliver(Line("Ann", "$t", "selling"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        IntrusivePtr<MsgChannelData> channel = manager.FindChannel(c.channel);
        ASSERT_TRUE(channel);
        // Focus is taken away first, so that finding it on the input afterwards shows that the
        // selection put it there.
        input->SetFocus(false);
        Select(channel);
        EXPECT_EQ(input->GetTextColor(), c.color);
        EXPECT_TRUE(input->HasFocus());
        EXPECT_FALSE(channel->highlight);
        // Each of the two channels holds one line, so a count of 1 shows that the view was
        // refilled and not added to.
        ASSERT_EQ(view->GetLineCount(), 1);
        EXPECT_EQ(view->GetLine(0)->GetText(0, GUIEditBox::kWholeLine, false), ShownText(channel->renderedText));
    }
}

TEST_F(ChatWindow, DoubleClickOnATabAsksAboutTheClanOrThePartner)
{
    OpenChannels();
    Deliver(Line("Bob", kChatWindowOwnNick, "psst"));
    for (const IntrusivePtr<MsgChannelData>& channel : { clan, manager.FindChannel("Bob"), trade }) {
        Select(channel);
        // The strip reports a double click on itself for the tab that its first click selected.
        tabs->OnComponentEvent(GUIComponent::kDoubleClick, *tabs->GetComponent());
    }
    // Three double clicks give only two requests: the clan tab asks for clan 4, the private tab
    // asks about Bob, and the trade tab asks for nothing.
    EXPECT_EQ(sent, (std::vector<std::string> { "|/claninfo 4", "whois|Bob" }));
}

TEST_F(ChatWindow, ScrollStaysUnlessTheLineIsOwnOrTheViewWasAtTheEnd)
{
    OpenChannels();
    // Enough lines to overflow the view, otherwise there would be no scroll position to keep.
    for (int line = 0; line < 30; ++line)
        Deliver(Line("Ann", "", "line " + std::to_string(line)));
    ASSERT_TRUE(view->IsScrolledToEnd());
    view->ScrollToLine(3);
    Deliver(Line("Ann", "", "another"));
    EXPECT_EQ(view->GetFirstVisibleLine(), 3) << "reading back, the view stays";
    Deliver(Line(kChatWindowOwnNick, "", "mine"));
    EXPECT_TRUE(view->IsScrolledToEnd());
    Deliver(Line("Ann", "", "after"));
    EXPECT_TRUE(view->IsScrolledToEnd()) << "at the end, the view follows";
}

// Only lines in view may hold drawn nodes; the rest keep packed text. The check runs at the end of
// the history and again at the top, so lines must be both released and drawn again.
TEST_F(ChatWindow, LinesOutOfViewHoldNoDrawnNodesAndAreDrawnWhenScrolledIntoView)
{
    OpenChannels();
    // A flood of long lines of short words: one view line each, far wider than the view.
    std::string words;
    while (words.size() < 1000)
        words += "spam ";
    for (int line = 0; line < 40; ++line)
        Deliver(Line("Ann", "", std::to_string(line) + " " + words));
    ASSERT_EQ(view->GetLineCount(), 40);
    ASSERT_GT(view->GetMaxFirstLine(), 20);
    // The assertions inside return only from this lambda, so after a failure here the rest of the
    // test still runs.
    auto expectDrawnInView = [this](const char* when) {
        SCOPED_TRACE(when);
        // In view: the lines from the first shown down to the one the bottom cuts.
        const int32_t first = view->GetFirstVisibleLine();
        int32_t end = first;
        for (float bottom = 0; end < view->GetLineCount() && bottom <= view->GetHeight();)
            bottom += view->GetLine(end++)->height;
        for (int32_t index = 0; index < view->GetLineCount(); ++index) {
            IntrusivePtr<GUIEditBox::Line> line = view->GetLine(index);
            if (index < first || index >= end) {
                EXPECT_FALSE(line->cachedNode) << "line " << index << " is out of view";
                EXPECT_TRUE(line->IsPacked()) << "line " << index << " keeps only its packed text";
                continue;
            }
            ASSERT_TRUE(line->cachedNode) << "line " << index << " is in view";
            EXPECT_EQ(line->cachedNode->GetParent(), view->GetLineRoot()->GetNode().Get()) << index;
            IntrusivePtr<HierarchyNode::Attachment> glyphs = line->cachedNode->GetChildren();
            ASSERT_TRUE(glyphs) << index;
            // The line is far wider than the view, so its node must hold fewer children than a
            // quarter of the line's chunks; drawing the whole line would fail this.
            EXPECT_LT(glyphs->Size(), static_cast<size_t>(line->GetChunkCount() / 4))
                << "line " << index << " draws only around the view's width";
        }
    };
    expectDrawnInView("flooded, at the end");
    ASSERT_TRUE(view->IsScrolledToEnd());

    const Vector3 over = view->GetComponent()->GetWorldPosition();
    // The cap of 60 turns ends the loop even if the wheel does not move the view; the assertion
    // after it then reports the failure.
    for (int turn = 0; turn < 60 && view->GetFirstVisibleLine() > 0; ++turn)
        Wheel(over.x, over.y, 1);
    ASSERT_EQ(view->GetFirstVisibleLine(), 0) << "the wheel over the view scrolls back to the top";
    expectDrawnInView("scrolled back to the top");
    EXPECT_EQ(ShownText(view->GetLine(0)->GetText(0, GUIEditBox::kWholeLine, false)),
        ShownText(location->renderedText.substr(0, location->renderedText.find('\n'))))
        << "a line drawn again reads as it came";
}

TEST_F(ChatWindow, AChannelKeepsABoundedHistory)
{
    OpenChannels();
    const int total = static_cast<int>(MsgChannelData::kMaxMessages) + 120;
    // Appends straight to the channel, without queue or frames. The view still has to follow,
    // because location is the selected channel.
    for (int line = 0; line < total; ++line)
        location->AppendMessage(Line("Ann", "", "line " + std::to_string(line)));
    ASSERT_LE(location->messages.size(), MsgChannelData::kMaxMessages);
    const std::string oldest = location->messages.front()->text;
    EXPECT_EQ(oldest, "line " + std::to_string(total - static_cast<int>(location->messages.size())));
    ASSERT_EQ(view->GetLineCount(), static_cast<int32_t>(location->messages.size()));
    const std::string firstShown = view->GetLine(0)->GetText(0, GUIEditBox::kWholeLine, false);
    EXPECT_EQ(firstShown, ShownText(location->renderedText.substr(0, location->renderedText.find('\n'))))
        << "the view and the text drop the same lines";
    EXPECT_NE(firstShown.find(oldest), std::string::npos);
    const std::string rendered = location->renderedText;
    // Rendering again at the same width must give the text that the appends and drops had built
    // up, or the stored text has drifted away from the messages.
    location->RenderText(manager.GetTextWidth(), true);
    EXPECT_EQ(location->renderedText, rendered);
}

TEST_F(ChatWindow, PersonalLinesFlashTheWindowInTheBackground)
{
    struct Case {
        const char* what;
        bool active;
        const char* sender;
        const char* channel;
        int32_t flashes;
    };
    const Case cases[] = {
        { "a private line", false, "Bob", kChatWindowOwnNick, 1 },
        { "a clan line", false, "Ann", "$c", 1 },
        { "a location line", false, "Ann", "", 0 },
        { "a private line while active", true, "Bob", kChatWindowOwnNick, 0 },
    };
    OpenChannels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        flashes = 0;
        if (c.active)
            engine_events::GainFocus();
        else
            engine_events::LoseFocus();
        // The focus event takes effect during a frame, so one has to pass before the line is
        // delivered.
        Step();
        ASSERT_EQ(Application::Instance()->IsActive(), c.active);
        Deliver(Line(c.sender, c.channel, "hey"));
        EXPECT_EQ(flashes, c.flashes);
    }
}

TEST_F(ChatWindow, TheReportButtonIsForPlayersWithoutStatus)
{
    struct Case {
        uint16_t flags;
        bool shown;
    };
    const Case cases[] = { { 0, true }, { Player::kFlagDeserter, true }, { 0x08, false }, { 0x40, false },
        { 0x80, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // The flags are set before binding because the button is checked right after it, with no
        // frame in between. The deserter flag leaves the button visible, while 0x08, 0x40 and 0x80
        // each hide it.
        player->flags = c.flags;
        Bind();
        EXPECT_EQ(screen->GetComponent("reportbutton")->IsOwnVisible(), c.shown);
    }
}

TEST_F(ChatWindow, TheReportButtonAsksForALineToTheModerators)
{
    // The popup's layouts have to be in place before the click that opens it.
    SetStartupPopupLayouts();
    OpenChannels();
    Click(130, 100, 200);
    auto popup = DynamicPtrCast<PopupScreen>(ScreenManager::Instance()->Top());
    ASSERT_TRUE(popup);
    ASSERT_TRUE(popup->GetEditBox());
    EXPECT_EQ(popup->GetYesCaption(), "OK");
    EXPECT_EQ(popup->GetNoCaption(), "Cancel");
    // Inserts 100 characters, more than the box accepts, so the size left shows the limit at work.
    popup->GetEditBox()->InsertText(std::string(100, 'x'), 0);
    EXPECT_EQ(popup->GetEditBox()->GetText().size(), static_cast<size_t>(MessageManager::kReportLength));

    // Confirms directly, without going through the popup. The text goes to the "$m" channel, and
    // the empty report adds no second entry to the recorded requests.
    manager.OnReportConfirmed("he cheats");
    manager.OnReportConfirmed("");
    EXPECT_EQ(sent, (std::vector<std::string> { "$m|he cheats" }));
}

}
