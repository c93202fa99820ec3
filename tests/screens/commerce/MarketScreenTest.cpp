/*
 * Checks the market commands and the frame of the market screen against a scripted peer. A command
 * test calls a sender and reads back the frame that reached the peer; a screen test opens
 * MarketScreen, drives it by method calls or by simulated mouse and keys, and compares its tabs,
 * grids and effects. The current tab, search filter, sort mode and last blink time are static
 * members of MarketScreen, so they outlive a screen, and the fixture calls ResetSharedState before
 * a test begins. The tests advance the game time themselves, by 10 ms with each frame.
 */
#include "client/ChatSender.h"
#include "gui/GUIEditBox.h"
#include "gui/GUITab.h"
#include "gui/InputHistory.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "client/FindScreen.h"
#include "media/SceneGraph.h"
#include "platform/HGE.h"
#include "platform/Shell.h"
#include "screens/commerce/MarketCommands.h"
#include "screens/commerce/MarketScreen.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/LobbyPeerFixture.h"
#include "support/SceneChildren.h"
#include "support/SoundCheck.h"

#include "MarketScreenFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// The frames are read back one at a time in the order sent, so a command that is missing, doubled
// or misspelt fails at its own case. The closing check catches a frame sent on top of the expected
// ones.
TEST_F(MarketScreenTest, EveryCommandLeavesAsItsExactFrame)
{
    // The numbers of a show command are the type mask, the lowest and highest level, the lowest
    // and highest rank, the modification and the page. Here 0x0FFF becomes 4095, and the
    // modification, not set here, goes out as its default 17 because modFilter is on.
    MarketFilter modified;
    modified.type = 0x0FFF;
    modified.levelMin = 5;
    modified.levelMax = 20;
    modified.rankMin = 2;
    modified.rankMax = 9;
    modified.modFilter = true;
    modified.page = 3;
    // A private search drops the criteria copied from the public filter and sends fixed ones,
    // 65535 1 50 1 15 0. Only the page, 3, and the password come from this filter.
    MarketFilter keyed = modified;
    keyed.privateSearch = true;
    keyed.password = "Key7";
    // Without a password the private flag has no effect and the filter's own levels, 0 to 15, are
    // sent. Modification 30 goes out as 0 because modFilter is off.
    MarketFilter keyless;
    keyless.levelMax = 15;
    keyless.modification = 30;
    keyless.privateSearch = true;
    // Cyrillic letters of the code page pass as typed.
    const std::string cyrillic = "\xCF\xE0\xF0\xEE\xEB\xFC";
    // The senders are stored as functions, so nothing is sent while the table is built. The last
    // case depends on this: it changes the shared filter only when its turn comes.
    const struct {
        const char* what;
        std::function<bool()> send;
        std::string text;
    } cases[] = {
        { "buy, an id above 2^32", [] { return SendMarketBuy(5000000000LL); }, "/market buy 5000000000" },
        { "offer", [] { return SendMarketOffer(123, 600); }, "/market offer 123 600" },
        { "put without a password ends in a blank", [] { return SendMarketPut(123, 500, 0, ""); },
            "/market put 123 500 0 " },
        { "put with a password", [&] { return SendMarketPut(4294967297LL, 700, 1, cyrillic); },
            "/market put 4294967297 700 1 " + cyrillic },
        { "get", [] { return SendMarketGet(123); }, "/market get 123" },
        { "pay", [] { return SendMarketPay(9223372036854775807LL); }, "/market pay 9223372036854775807" },
        { "reject", [] { return SendMarketReject(123); }, "/market reject 123" },
        { "debugpay", [] { return SendMarketDebugPay(123, 99999); }, "/market debugpay 123 99999" },
        { "public search with a modification", [&] { return SendMarketQuery(&modified); },
            "/market show 4095 5 20 2 9 17 3" },
        { "private search", [&] { return SendMarketQuery(&keyed); }, "/market show 65535 1 50 1 15 0 3 Key7" },
        { "private search without a password is the public one", [&] { return SendMarketQuery(&keyless); },
            "/market show 65535 0 15 1 15 0 0" },
        { "the search filter by default",
            [] {
                // This password has 16 characters, the longest length accepted here; 17 are
                // refused in the next test. With no argument, SendMarketQuery reads the shared
                // search filter.
                MarketScreen::searchFilter.password = "sixteen-chars-ok";
                MarketScreen::searchFilter.privateSearch = true;
                return SendMarketQuery();
            },
            "/market show 65535 1 50 1 15 0 0 sixteen-chars-ok" },
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.send()) << c.what;
        // Besides comparing the frame, ExpectCommand moves the clock on by 1000 ms, which keeps
        // consecutive commands apart in time.
        ExpectCommand(c.text);
    }
    ExpectNothingMoreSent();
}

// A password becomes the last word of a chat command, so a blank inside it would split it. Both
// senders that take a password must refuse it, return false and leave the reason in a popup.
TEST_F(MarketScreenTest, RefusedPasswordsSendNothingAndSayWhy)
{
    const std::string refusalText = Text("market.err_password");
    ASSERT_FALSE(refusalText.empty());
    // A text equal to its own key would be no message for the player, and the caption check below
    // would then prove little.
    ASSERT_NE(refusalText, "market.err_password");
    // The cases are a blank, three punctuation marks, one character too many, a tab and the
    // non-breaking space 0xA0. The last literal is split because a hex escape takes in the hex
    // digits that follow, and the b of "break" would become part of it.
    for (const std::string& password : { std::string("two words"), std::string("a#b"), std::string("50%"),
             std::string(17, 'k'), std::string("a|b"), std::string("tab\there"), std::string("no\xA0"
                                                                                          "break") }) {
        EXPECT_FALSE(IsMarketPassword(password)) << password;
        EXPECT_FALSE(SendMarketPut(123, 500, 0, password)) << password;
        MarketFilter filter;
        filter.privateSearch = true;
        filter.password = password;
        EXPECT_FALSE(SendMarketQuery(&filter)) << password;
        auto popup = DynamicPtrCast<PopupScreen>(ScreenManager::Instance()->Top());
        ASSERT_TRUE(popup) << password;
        IntrusivePtr<GUIComponent> message = popup->GetComponent("messagetext");
        ASSERT_TRUE(message);
        EXPECT_EQ(message->GetCaption(), refusalText);
        // Clearing the screens makes the next password raise its own popup; one left on top would
        // satisfy the check even if nothing new appeared.
        ScreenManager::Instance()->RemoveAll();
    }
    ExpectNothingMoreSent();
    // The log must not repeat a refused password either.
    EXPECT_FALSE(capture->Contains("two words"));
}

// The first opening derives the highest level of the filter from the player's level: 13 gives 15
// and 47 gives 50. Level 0 still gives 5, and 200 is held at 50.
TEST_F(MarketScreenTest, FirstOpeningSetsTheHighestLevelAndAsksForTheFirstPage)
{
    const struct {
        int16_t level;
        uint8_t highest;
        const char* query;
    } cases[] = {
        { 13, 15, "/market show 65535 0 15 1 15 0 0" },
        { 47, 50, "/market show 65535 0 50 1 15 0 0" },
        { 0, 5, "/market show 65535 0 5 1 15 0 0" },
        { 200, 50, "/market show 65535 0 50 1 15 0 0" },
    };
    for (const auto& c : cases) {
        // Both resets are needed in each pass. Without the first, the opening would not count as
        // the first one and would keep the old level; without the second, a search page already
        // held would stop the query.
        MarketScreen::ResetSharedState();
        client->marketRecord = nullptr;
        client->ownPlayer->level = c.level;
        Open();
        EXPECT_EQ(MarketScreen::searchFilter.levelMax, c.highest) << c.level;
        ExpectCommand(c.query);
        ScreenManager::Instance()->RemoveAll();
    }
    // With a page in the session, a new screen shows what is there and asks for nothing.
    client->marketRecord = MakeCounted<MarketPage>();
    Open();
    ExpectNothingMoreSent();
}

// Changes the static state through one screen, removes that screen and looks for the same state in
// a second one, both in the static members and in the components built from them.
TEST_F(MarketScreenTest, ReopeningKeepsTabFilterAndSortMode)
{
    client->ownPlayer->level = 13;
    IntrusivePtr<MarketScreen> first = Open();
    first->SelectTab(MarketScreen::kTabSell);
    IntrusivePtr<GUITab> filterTab = first->GetObject<GUITab>("filtertab");
    ASSERT_TRUE(filterTab);
    // Tab 1 of the filter is the private search, and selecting it sets privateSearch in the shared
    // filter at once.
    filterTab->Select(1);
    EXPECT_TRUE(MarketScreen::searchFilter.privateSearch);
    MarketScreen::sortMode = 1;
    ScreenManager::Instance()->RemoveAll();

    // The level changes between the openings so that a recalculation would show: the highest level
    // must stay at the 15 derived from level 13.
    client->ownPlayer->level = 31;
    IntrusivePtr<MarketScreen> again = Open();
    EXPECT_EQ(MarketScreen::currentTab, MarketScreen::kTabSell);
    EXPECT_TRUE(again->GetPage(MarketScreen::kTabSell)->IsOwnVisible());
    EXPECT_FALSE(again->GetPage(MarketScreen::kTabSearch)->IsOwnVisible());
    // The button of the current tab is disabled, and the other one stays enabled.
    EXPECT_FALSE(again->GetTab(MarketScreen::kTabSell)->IsOwnEnabled());
    EXPECT_TRUE(again->GetTab(MarketScreen::kTabSearch)->IsOwnEnabled());
    EXPECT_EQ(again->GetObject<GUITab>("filtertab")->GetSelected(), 1);
    EXPECT_TRUE(again->GetComponent("filterprivate")->IsOwnVisible());
    EXPECT_FALSE(again->GetComponent("filterpublic")->IsOwnVisible());
    EXPECT_EQ(MarketScreen::sortMode, 1);
    EXPECT_EQ(MarketScreen::searchFilter.levelMax, 15) << "only the first opening sets the level";
}

// Checks the names, types, sizes and tags that the screen's code relies on when it finds its
// components, so a changed layout fails here first.
TEST_F(MarketScreenTest, FrameHasItsGridsTagsAndMaskedPasswordBoxes)
{
    client->ownPlayer->flags = Player::kFlagKeepsMarkup;
    IntrusivePtr<MarketScreen> screen = Open();
    EXPECT_TRUE(screen->HasDebugPayment());
    EXPECT_EQ(screen->GetPageCount(), 1);
    const struct {
        IntrusivePtr<GUIGrid> grid;
        int32_t columns;
        int32_t rows;
        float cellWidth;
    } grids[] = {
        { screen->GetStorageGrid(), 2, 7, 130 },
        { screen->GetOwnOfferGrid(), 2, 4, 215 },
        { screen->GetBrowseGrid(), 4, 7, 130 },
        { screen->GetDealGrid(), 1, 7, 255 },
    };
    for (const auto& g : grids) {
        ASSERT_TRUE(g.grid);
        EXPECT_EQ(g.grid->GetColumns(), g.columns);
        EXPECT_EQ(g.grid->GetRows(), g.rows);
        EXPECT_EQ(g.grid->GetCellWidth(), g.cellWidth);
        EXPECT_EQ(g.grid->GetCellHeight(), 65.0f);
        EXPECT_TRUE(g.grid->IsSelectable());
        EXPECT_EQ(g.grid->GetRoot()->GetPosition(), Vector3(-5, 0, -10));
    }
    IntrusivePtr<GUIGrid> browse = screen->GetBrowseGrid();
    EXPECT_EQ(MarketScreen::GetSelectedItemId(*browse), 0);
    // An item's value is a 64-bit id built from two halves, the low one first: 5 and 1 give 1 *
    // 2^32 + 5, or 0x100000005. With no row selected the id reads as 0.
    browse->AddItem(MakeCounted<GUIGridItem>(nullptr, "", 5, 1));
    browse->Select(0);
    EXPECT_EQ(MarketScreen::GetSelectedItemId(*browse), 0x100000005LL);

    for (int32_t tab = 0; tab < MarketScreen::kTabCount; ++tab)
        EXPECT_EQ(screen->GetTab(tab)->GetTag(), tab);
    // The tags carry what a click needs. A type box holds its bit in the mask, 1 shifted left by
    // its number less one, so type12 has 0x0800. On the level and rank rows the sign is the
    // direction and the size is the bound, so -2 lowers the highest value. The navigation tags are
    // the page step, with 0 for apply.
    const struct {
        const char* parent;
        const char* child;
        int64_t tag;
    } tags[] = {
        { "filterpublic", "type1", 0x0001 },
        { "filterpublic", "type12", 0x0800 },
        { "page1", "filterpublic", 0 },
        { "filterpublic", "filter_level", 1 },
        { "filterpublic", "filter_rank", 2 },
        { "filterpublic", "filter_mod", 3 },
        { "filter_level", "decbutton1", -1 },
        { "filter_level", "incbutton2", 2 },
        { "filter_rank", "decbutton2", -2 },
        { "filter_mod", "value", 0 },
        { "filter_mod", "incbutton1", 1 },
        { "navpanel", "navprev", -1 },
        { "navpanel", "navnext", 1 },
        { "navpanel", "navapply", 0 },
    };
    for (const auto& t : tags) {
        IntrusivePtr<GUIComponent> parent = screen->GetComponent(t.parent);
        ASSERT_TRUE(parent) << t.parent;
        // The search goes through the parent because names such as decbutton1 occur in more than
        // one filter row.
        IntrusivePtr<GUIComponent> child = parent->FindChild(t.child, false);
        ASSERT_TRUE(child) << t.parent << "/" << t.child;
        EXPECT_EQ(child->GetTag(), t.tag) << t.parent << "/" << t.child;
    }
    for (const char* name : { "sellframe", "sellbutton", "sellremovebutton", "searchbutton", "infopanel",
             "buybutton", "offerbutton", "sort1", "sort2", "paybutton", "discardbutton", "debugpaybutton",
             "debugpanel", "buyiteminfo", "selliteminfo", "searchresult", "searchpage" })
        EXPECT_TRUE(screen->GetComponent(name)) << name;
    for (const char* name : { "sellprice", "offerprice", "debugamount" })
        EXPECT_TRUE(screen->GetObject<GUIEditBox>(name)) << name;
    for (const char* name : { "sellpassword", "filterpassw" }) {
        IntrusivePtr<GUIEditBox> box = screen->GetObject<GUIEditBox>(name);
        ASSERT_TRUE(box) << name;
        EXPECT_EQ(box->GetMaskingChar(), '*') << name;
    }
}

// The deals tab is shown only while the session holds deals. RefreshTabs brings the tab into line
// with them and starts the effect when the tab goes from hidden to shown.
TEST_F(MarketScreenTest, DealsTabFollowsTheDealsWithItsEffectOnce)
{
    IntrusivePtr<MarketScreen> screen = Open();
    IntrusivePtr<GUIComponent> dealsTab = screen->GetTab(MarketScreen::kTabDeals);
    EXPECT_FALSE(dealsTab->IsOwnVisible());
    // The deals tab is the last one and is hidden without deals, so the selection moves on past
    // the end and lands on tab 0.
    screen->SelectTab(MarketScreen::kTabDeals);
    EXPECT_EQ(MarketScreen::currentTab, MarketScreen::kTabSearch) << "the first shown tab after wrapping";
    EXPECT_FALSE(screen->GetDealsTabEffect());

    SetDeals({ Deal(700, 0) });
    screen->RefreshTabs();
    EXPECT_TRUE(dealsTab->IsOwnVisible());
    IntrusivePtr<SceneNode> effect = screen->GetDealsTabEffect();
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->GetLayer(), 50);
    EXPECT_EQ(effect->GetPosition(), dealsTab->GetWorldPosition() + Vector3(0, 0, 10));
    // The tab is already visible here, so a second deal must leave the same effect node in place.
    SetDeals({ Deal(700, 0), Deal(701, 0) });
    screen->RefreshTabs();
    EXPECT_EQ(screen->GetDealsTabEffect(), effect) << "no second effect while the tab stays";

    screen->SelectTab(MarketScreen::kTabDeals);
    EXPECT_EQ(MarketScreen::currentTab, MarketScreen::kTabDeals);
    EXPECT_TRUE(screen->GetPage(MarketScreen::kTabDeals)->IsOwnVisible());
    EXPECT_FALSE(dealsTab->IsOwnEnabled());
    // Losing the last deal while its tab is open must also move the player to a tab that is shown,
    // or the page would stay open without a button.
    SetDeals({});
    screen->RefreshTabs();
    EXPECT_FALSE(dealsTab->IsOwnVisible());
    EXPECT_EQ(MarketScreen::currentTab, MarketScreen::kTabSearch);
    EXPECT_TRUE(screen->GetPage(MarketScreen::kTabSearch)->IsOwnVisible());

    SetDeals({ Deal(702, 0) });
    screen->RefreshTabs();
    // The local pointer still holds a reference to the first effect, so its address cannot be
    // reused and the comparison really tells two nodes apart.
    EXPECT_NE(screen->GetDealsTabEffect(), effect) << "a tab that appears again shows the effect again";
}

TEST_F(MarketScreenTest, TabSoundOnlyOnARealChange)
{
    KeepPlayingOnceStarted(MarketScreen::kTabSound);
    IntrusivePtr<MarketScreen> screen = Open();
    EXPECT_FALSE(IsSoundPlaying(MarketScreen::kTabSound)) << "opening on the current tab";
    // The steps build on each other. Selecting 2 while on 1 plays the sound because the hidden
    // deals tab wraps to 0, a real change; the following 0 is then silent, as that tab is already
    // current.
    const struct {
        int32_t select;
        bool sound;
    } steps[] = { { 0, false }, { 1, true }, { 1, false }, { 2, true }, { 0, false } };
    for (const auto& step : steps) {
        screen->SelectTab(step.select);
        EXPECT_EQ(IsSoundPlaying(MarketScreen::kTabSound), step.sound) << step.select;
        // The sound is stopped after each step, so that the next check cannot see the one started
        // before.
        StopSound(MarketScreen::kTabSound);
    }
    EXPECT_EQ(MarketScreen::currentTab, MarketScreen::kTabSearch) << "the hidden deals tab wraps to the search tab";
}

// Without deals the cycle has two stops, 0 and 1; once the deals tab is shown it has three, and
// the last check wraps from 2 back to 0.
TEST_F(MarketScreenTest, CtrlTabStepsOverTheShownTabsOncePerPress)
{
    IntrusivePtr<MarketScreen> screen = Open();
    Frame();
    CtrlTab(true);
    EXPECT_EQ(MarketScreen::currentTab, MarketScreen::kTabSell) << "back from 0 past the hidden deals tab";
    CtrlTab(false);
    EXPECT_EQ(MarketScreen::currentTab, MarketScreen::kTabSearch);

    // Both keys stay down over four frames. The first frame steps from 0 to 1, and the others must
    // not step again, since the step belongs to the press and not to the held state.
    engine_events::PressKey(engine_events::Key::LeftCtrl);
    engine_events::PressKey(engine_events::Key::Tab);
    for (int frame = 0; frame < 4; ++frame) {
        Frame();
        EXPECT_EQ(MarketScreen::currentTab, MarketScreen::kTabSell) << "holding Tab cycles once";
    }
    engine_events::ReleaseKey(engine_events::Key::Tab);
    engine_events::ReleaseKey(engine_events::Key::LeftCtrl);
    Frame();

    engine_events::PressKey(engine_events::Key::Tab);
    Frame();
    engine_events::ReleaseKey(engine_events::Key::Tab);
    Frame();
    EXPECT_EQ(MarketScreen::currentTab, MarketScreen::kTabSell) << "Tab without Ctrl";

    SetDeals({ Deal(700, 0) });
    screen->RefreshTabs();
    CtrlTab(false);
    EXPECT_EQ(MarketScreen::currentTab, MarketScreen::kTabDeals);
    CtrlTab(false);
    EXPECT_EQ(MarketScreen::currentTab, MarketScreen::kTabSearch);
}

// Two clocks are followed here: the blink, tied to the game second, and the rebuilding of the
// deals, counted from the last one.
TEST_F(MarketScreenTest, DealsRebuildEveryMinuteAndTheirTabBlinksForAConcludedDeal)
{
    SetDeals({ Deal(700, 0) });
    IntrusivePtr<MarketScreen> screen = Open();
    IntrusivePtr<SceneNode> tabNode = screen->GetTab(MarketScreen::kTabDeals)->GetNode();
    ASSERT_TRUE(tabNode);
    const size_t children = Children(*tabNode).size();
    // 250 frames are 2.5 seconds, enough to pass the start of an odd second, when a blink would be
    // due.
    for (int frame = 0; frame < 250; ++frame)
        Frame();
    EXPECT_EQ(Children(*tabNode).size(), children) << "no concluded deal, no blink";

    // A boughtTime other than 0 marks the deal as concluded, and that makes the tab blink.
    SetDeals({ Deal(700, 0), Deal(701, 9000) });
    screen->RefreshTabs();
    // The first loop leaves an odd second and the second runs through the even one, so the test
    // stops on the first frame of an odd second. From 103500, for instance, they stop at 104000
    // and then at 105000, where the blink is due.
    while ((GameNow() / 1000) % 2 == 1)
        Frame();
    while ((GameNow() / 1000) % 2 == 0)
        Frame();
    const int64_t blinkAt = MarketScreen::lastBlinkTime;
    EXPECT_EQ(blinkAt, GameNow());
    ASSERT_EQ(Children(*tabNode).size(), children + 1);
    IntrusivePtr<SceneNode> flash = Children(*tabNode).back();
    EXPECT_EQ(flash->GetGeometry().width, static_cast<float>(screen->GetTab(MarketScreen::kTabDeals)->GetWidth()));
    EXPECT_EQ(flash->GetGeometry().height, 38.0f);
    EXPECT_EQ(flash->GetPosition(), Vector3(2, -1, -1));
    Frame();
    // This frame is only 10 ms later and within the same second, so the blink time must not move.
    EXPECT_EQ(MarketScreen::lastBlinkTime, blinkAt) << "one blink a second at most";

    // Opening the tab rebuilds the deals at once and restarts the interval.
    screen->SelectTab(MarketScreen::kTabDeals);
    const int64_t rebuilt = screen->GetLastDealsRefresh();
    EXPECT_EQ(rebuilt, GameNow());
    // The rebuild must wait until more than kDealsRefreshMs has passed; at exactly that distance
    // the old time is still expected. The loop ends on the first frame beyond it, which must be
    // the frame of the rebuild.
    while (GameNow() - rebuilt <= MarketScreen::kDealsRefreshMs) {
        EXPECT_EQ(screen->GetLastDealsRefresh(), rebuilt);
        Frame();
    }
    EXPECT_EQ(screen->GetLastDealsRefresh(), GameNow());
    EXPECT_EQ(MarketScreen::lastBlinkTime, blinkAt) << "no blink on the deals tab itself";
}

TEST_F(MarketScreenTest, TabButtonsSwitchHelpOpensTheGuideOkAndCancelClose)
{
    IntrusivePtr<MarketScreen> screen = Open();
    Frame();
    Click(screen->GetComponent("tab2"));
    EXPECT_EQ(MarketScreen::currentTab, MarketScreen::kTabSell);
    Click(screen->GetComponent("tab1"));
    EXPECT_EQ(MarketScreen::currentTab, MarketScreen::kTabSearch);
    Click(screen->GetComponent("help"));
    // The fixture's desktop opener stores the address in this list instead of opening it, so the
    // comparison also proves that the guide was opened just once.
    EXPECT_EQ(opened, std::vector<std::string> { MarketScreen::guideAddress });
    Click(screen->GetComponent("okbutton"));
    EXPECT_TRUE(WaitUntilClosed());

    screen = Open();
    Frame();
    Click(screen->GetComponent("cancelbutton"));
    EXPECT_TRUE(WaitUntilClosed());
}

// Follows one password through typing, the Return key, two accepted commands and a refused one,
// then searches the log and the input history for it.
TEST_F(MarketScreenTest, TypedPasswordsStayOutOfTheLogAndTheInputHistory)
{
    const std::string secret = "Zq9secret";
    IntrusivePtr<MarketScreen> screen = Open();
    screen->GetObject<GUITab>("filtertab")->Select(1);
    IntrusivePtr<GUIEditBox> box = screen->GetObject<GUIEditBox>("filterpassw");
    ASSERT_TRUE(box);
    Frame();
    box->SetFocus(true);
    engine_events::TypeText(secret.c_str());
    Frame();
    // Return is pressed because confirming a line is the moment at which it could enter the input
    // history.
    engine_events::PressKey(engine_events::Key::Return);
    Frame();
    engine_events::ReleaseKey(engine_events::Key::Return);
    Frame();
    // The box shows asterisks, so its real text is read here. Without this check, the searches
    // below would also pass if nothing had been typed.
    ASSERT_EQ(box->GetText(false, true), secret);

    MarketScreen::searchFilter.password = box->GetText(false, true);
    EXPECT_TRUE(SendMarketQuery());
    ExpectCommand("/market show 65535 1 50 1 15 0 0 " + secret);
    EXPECT_TRUE(SendMarketPut(42, 500, 1, secret));
    ExpectCommand("/market put 42 500 1 " + secret);
    // The added blank makes the password invalid, which brings the refusal path under the same log
    // check.
    EXPECT_FALSE(SendMarketPut(42, 500, 1, secret + " x"));
    ExpectNothingMoreSent();

    EXPECT_EQ(capture->AllText().find(secret), std::string::npos) << capture->AllText();
    for (const std::string& line : InputHistory::Instance()->GetEntries())
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

}
