/*
 * Checks how the clan window builds itself, refills from a message, moves between its four tabs
 * and decides what the viewer sees. Where the viewer's record or the shared tab matters, a test
 * sets it before Open, because the message is handled inside that call. The tests then read the
 * components directly or drive the window with mouse, wheel and keys, frame by frame. A second
 * Open refills the window on the stack, so RemoveAll comes first where a new one is wanted. The
 * current tab lives in ClanInfoScreen::Shared, which outlives a window and which SetUp resets.
 */
#include "ClanInfoScreenFixture.h"

#include "gui/LanguageResources.h"
#include "support/SoundCheck.h"
#include "support/SourceTree.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST_F(ClanInfoScreenTest, BuildsEveryComponentOfItsLayout)
{
    IntrusivePtr<ClanInfoScreen> screen = Open(kActive);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->IsLoaded());
    EXPECT_EQ(screen->name, "ClanInfoScreen");
    for (const char* name : { "tab1", "tab2", "tab3", "tab4", "page1", "page2", "page3", "page4", "faceroot",
             "toolpanel", "clanstatus", "clandelbtn", "ownerbutton", "okbutton", "infoeditbtn", "clanmessagebutton",
             "awardarrangebtn", "clanmates", "diplomacypanel", "diplomacyroot", "dipstatustitle", "dipcounter",
             "awardlistroot", "awardframe", "awardholder", "slogan", "separator", "bonusroot", "awardroot",
             "awardtitle", "clanfeatures", "title" })
        EXPECT_TRUE(screen->GetRootComponent()->FindChild(name, true)) << name;
    // Warnings about other things are tolerated: only one that names this layout's path fails the
    // test, and then all the collected warnings are printed.
    const std::string warnings = capture->TextsFromLevel(LogLevelWarning.value);
    EXPECT_EQ(warnings.find(ClanInfoScreen::kLayoutPath), std::string::npos) << warnings;
    for (int32_t tab = 0; tab < ClanInfoScreen::kTabCount; ++tab)
        EXPECT_EQ(screen->GetTab(tab)->GetTag(), tab);
    // A status button's tag equals the rank it stands for, so index and tag must agree. The
    // buttons start hidden here: Eve is not in this clan and no member is selected.
    for (int32_t rank = 0; rank < ClanInfoScreen::kStatusButtonCount; ++rank) {
        ASSERT_TRUE(screen->GetStatusButton(rank)) << rank;
        EXPECT_EQ(screen->GetStatusButton(rank)->GetTag(), rank);
        EXPECT_FALSE(screen->GetStatusButton(rank)->IsOwnVisible()) << rank;
    }
    EXPECT_EQ(screen->GetDeleteButton()->GetTag(), 8);
    EXPECT_FALSE(screen->GetDeleteButton()->IsOwnVisible());
    for (int32_t relation = 0; relation < ClanInfoScreen::kRelationButtonCount; ++relation)
        EXPECT_EQ(screen->GetRelationButton(relation)->GetTag(), relation);
    const struct {
        IntrusivePtr<GUIGrid> grid;
        int32_t rows;
        float width;
        float height;
        Vector3 position;
    } grids[] = {
        { screen->GetMemberGrid(), 19, 160, 17, Vector3(-6, -45, -1) },
        { screen->GetDiplomacyGrid(), 22, 400, 18, Vector3(-6, 10, -1) },
    };
    // Both grids are lists of one column. Rows times cell height give the height they cover: 19 x
    // 17 = 323 for the members and 22 x 18 = 396 for the diplomacy.
    for (const auto& g : grids) {
        ASSERT_TRUE(g.grid);
        EXPECT_EQ(g.grid->GetColumns(), 1);
        EXPECT_EQ(g.grid->GetRows(), g.rows);
        EXPECT_EQ(g.grid->GetCellWidth(), g.width);
        EXPECT_EQ(g.grid->GetCellHeight(), g.height);
        EXPECT_TRUE(g.grid->IsSelectable());
        EXPECT_EQ(g.grid->GetRoot()->GetPosition(), g.position);
    }
    // The bar gets its step and length when the window is built, so both can be checked while it
    // is still hidden.
    IntrusivePtr<GUIScrollBar> bar = screen->GetAwardScrollBar();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(bar->GetPageStep(), 40);
    EXPECT_EQ(bar->GetLength(), 360.0f);
    EXPECT_TRUE(screen->GetAwardListRoot()->HasAncestor(screen->GetPage(0).Get()));
}

TEST_F(ClanInfoScreenTest, OneWindowRefilledByEveryMessageAndItsPagesBuiltOnce)
{
    IntrusivePtr<ClanInfoScreen> screen = Open(kActive);
    ASSERT_TRUE(screen);
    // Clan 9 with two members follows clan 8 with one, so the id and the count below can only come
    // from the second message, while the pointer must stay that of the first window.
    IntrusivePtr<ClanInfoScreen> again = Open({ { .nick = "Bob" }, { .nick = "Cid", .state = 4 } }, 9);
    EXPECT_EQ(again, screen);
    EXPECT_EQ(ScreenManager::Instance()->GetScreens().size(), 1u);
    EXPECT_EQ(screen->clanData->GetId(), 9);
    EXPECT_EQ(screen->members->GetCount(), 2u);
    EXPECT_TRUE(screen->diplomacy->Find(3));
    // Two messages with one update each make 2. A higher count would mean that one message fills
    // the same page more than once.
    for (int32_t count :
        { screen->summaryUpdates, screen->memberListFills, screen->awardsPageUpdates, screen->diplomacyUpdates })
        EXPECT_EQ(count, 2);
    // The member grid's change at the end of its refill shows the tools once more.
    EXPECT_EQ(screen->memberToolUpdates, 4);
}

TEST_F(ClanInfoScreenTest, TheTabOutlivesTheWindowAndAnInactiveClanOpensOnTheFirstTab)
{
    KeepPlayingOnceStarted(ClanInfoScreen::kTabSound);
    IntrusivePtr<ClanInfoScreen> first = Open(kActive);
    ASSERT_TRUE(first);
    EXPECT_EQ(ShownPage(*first), 0);
    // The click has to change three things together: the shared tab, the page shown and the
    // enabled state, which goes off for the tab chosen and stays on for the one left.
    first->GetTab(3)->Click(true);
    EXPECT_EQ(ClanInfoScreen::Shared.currentTab, 3);
    EXPECT_EQ(ShownPage(*first), 3);
    EXPECT_FALSE(first->GetTab(3)->IsOwnEnabled());
    EXPECT_TRUE(first->GetTab(0)->IsOwnEnabled());
    EXPECT_TRUE(IsSoundPlaying(ClanInfoScreen::kTabSound));
    // Stopped here so that the sound check after the second window can only catch a sound started
    // by opening that window.
    StopSound(ClanInfoScreen::kTabSound);

    ScreenManager::Instance()->RemoveAll();
    // The variable "first" still holds the old window, so its address cannot be reused and the
    // inequality proves a new one. The shared tab is already 3, so the new window shows page 3
    // without a switch.
    IntrusivePtr<ClanInfoScreen> second = Open(kActive, 9);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(ShownPage(*second), 3);
    EXPECT_FALSE(IsSoundPlaying(ClanInfoScreen::kTabSound)) << "the tab did not change";

    ScreenManager::Instance()->RemoveAll();
    // An inactive clan hides tabs 2 and 3 while the shared tab is still 3. The window has to leave
    // it, and going on from 3 wraps round to 0, the first tab still shown.
    IntrusivePtr<ClanInfoScreen> inactive = Open(kInactive, 10);
    ASSERT_TRUE(inactive);
    EXPECT_TRUE(inactive->clanInactive);
    EXPECT_FALSE(inactive->GetTab(2)->IsOwnVisible());
    EXPECT_FALSE(inactive->GetTab(3)->IsOwnVisible());
    EXPECT_EQ(ClanInfoScreen::Shared.currentTab, 0);
    EXPECT_EQ(ShownPage(*inactive), 0);
}

TEST_F(ClanInfoScreenTest, CtrlTabWalksTheShownTabsBothWaysAndWraps)
{
    struct Case {
        const char* name;
        bool inactive;
        int32_t from;
        bool shift;
        int32_t to;
    };
    // Tabs count from 0, and a step passes over hidden ones. In an inactive clan, forward from 1
    // skips 2 and 3 and wraps to 0; backward from 0 wraps and skips 3 and 2 to reach 1.
    const Case cases[] = {
        { "forward", false, 0, false, 1 },
        { "forward from the last", false, 3, false, 0 },
        { "backward", false, 2, true, 1 },
        { "backward from the first", false, 0, true, 3 },
        { "forward past the hidden tabs", true, 1, false, 0 },
        { "backward past the hidden tabs", true, 0, true, 1 },
    };
    KeepPlayingOnceStarted(ClanInfoScreen::kTabSound);
    for (const Case& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        IntrusivePtr<ClanInfoScreen> screen = Open(c.inactive ? kInactive : kActive);
        ASSERT_TRUE(screen) << c.name;
        // The shared tab carries over from the case before, so each case sets its own start. Any
        // sound from that is stopped, which leaves the check below to the sound of the key press.
        screen->SelectTab(c.from);
        StopSound(ClanInfoScreen::kTabSound);
        CtrlTab(c.shift);
        EXPECT_EQ(ClanInfoScreen::Shared.currentTab, c.to) << c.name;
        EXPECT_EQ(ShownPage(*screen), c.to) << c.name;
        EXPECT_TRUE(IsSoundPlaying(ClanInfoScreen::kTabSound)) << c.name;
    }
}

TEST_F(ClanInfoScreenTest, TabWithoutCtrlDoesNothingAndAHeldTabSwitchesOnce)
{
    IntrusivePtr<ClanInfoScreen> screen = Open(kActive);
    ASSERT_TRUE(screen);
    engine_events::PressKey(engine_events::Key::Tab);
    Frame();
    engine_events::ReleaseKey(engine_events::Key::Tab);
    Frame();
    EXPECT_EQ(ClanInfoScreen::Shared.currentTab, 0);

    // Ctrl stays down to the end of the test. Tab held for five frames moves from 0 to 1 once, as
    // only the press counts; the frame after its release lets the next press count as a new one
    // and move on to 2.
    engine_events::PressKey(engine_events::Key::LeftCtrl);
    engine_events::PressKey(engine_events::Key::Tab);
    for (int frame = 0; frame < 5; ++frame) {
        Frame();
        EXPECT_EQ(ClanInfoScreen::Shared.currentTab, 1) << frame;
    }
    engine_events::ReleaseKey(engine_events::Key::Tab);
    Frame();
    engine_events::PressKey(engine_events::Key::Tab);
    Frame();
    EXPECT_EQ(ClanInfoScreen::Shared.currentTab, 2);
    engine_events::ReleaseKey(engine_events::Key::Tab);
    engine_events::ReleaseKey(engine_events::Key::LeftCtrl);
    Frame();
}

TEST_F(ClanInfoScreenTest, TheWheelMovesTheAwardRowsOnTheFirstTabWhileTheirBarShows)
{
    IntrusivePtr<ClanInfoScreen> screen = Open(kActive);
    ASSERT_TRUE(screen);
    IntrusivePtr<GUIComponent> rows = screen->GetAwardListRoot();
    const float start = rows->GetPosition().y;
    engine_events::TurnWheel(1);
    Frame();
    EXPECT_EQ(rows->GetPosition().y, start) << "the bar is hidden";

    // The bar is shown by hand because it is hidden for this clan. One wheel step moves the rows
    // by 50, so two steps give 100. Three more would give 250, but the rows stop at 180, and the
    // bar's value stays 0 throughout.
    screen->GetAwardScrollBar()->SetVisible(true);
    engine_events::TurnWheel(2);
    Frame();
    EXPECT_EQ(rows->GetPosition().y, start + 100);
    engine_events::TurnWheel(3);
    Frame();
    EXPECT_EQ(rows->GetPosition().y, start + 180) << "rows shorter than the frame stay inside it";
    EXPECT_EQ(screen->GetAwardScrollBar()->GetValue(), 0);

    screen->SelectTab(1);
    // Turned the other way because the rows stand at their limit: a positive turn would leave them
    // at 180 on the first tab too and prove nothing.
    engine_events::TurnWheel(-1);
    Frame();
    EXPECT_EQ(rows->GetPosition().y, start + 180) << "another tab";
}

TEST_F(ClanInfoScreenTest, InvisibleMembersShowOfflineUnlessTheViewerOutranksThem)
{
    constexpr uint16_t kHidden = 0x0400;
    struct Case {
        const char* name;
        uint16_t viewer;
        uint16_t member;
        bool offline;
    };
    // A masked member reads as state 4 and not away, whatever the message says. Equal standing is
    // enough to see through it for a moderator beside a moderator, but not for an ordinary viewer
    // beside an ordinary player.
    const Case cases[] = {
        { "ordinary viewer", 0, kHidden, true },
        { "helper below a moderator", 0x0008, kHidden | 0x0040, true },
        { "moderator beside a moderator", 0x0040, kHidden | 0x0040, false },
        { "administrator", 0x0080, kHidden | 0x0040, false },
        { "helper beside an ordinary player", 0x0008, kHidden, false },
        { "not hidden", 0, 0, false },
    };
    for (const Case& c : cases) {
        // Set before Open, since the tags are already masked when it returns. The message lists
        // only Ann, so it does not write over the viewer's flags.
        client->ownPlayer->flags = c.viewer;
        IntrusivePtr<ClanInfoScreen> screen
            = Open({ { .nick = "Ann", .flags = c.member, .state = 1, .away = 1, .lastOnline = kNow } });
        ASSERT_TRUE(screen) << c.name;
        IntrusivePtr<PlayerTag> tag = screen->members->FindByNick("Ann");
        ASSERT_TRUE(tag) << c.name;
        EXPECT_EQ(tag->locationState, c.offline ? 4 : 1) << c.name;
        EXPECT_EQ(tag->away, c.offline ? 0 : 1) << c.name;
    }
}

TEST_F(ClanInfoScreenTest, AClanIsInactiveWithoutAMemberOnlineInTheLastTenDays)
{
    struct Case {
        const char* name;
        std::vector<Member> members;
        bool inactive;
    };
    // A member without a last online time has no outfit and cannot keep a clan active. One member
    // inside the ten days is enough, whatever the others are. The largest int64_t leaves no room
    // for adding ten days to it, so the comparison must cope with that value without overflowing.
    const Case cases[] = {
        { "no members", {}, true },
        { "no outfits", { { .nick = "Ann" }, { .nick = "Bob" } }, true },
        { "eleven days", kInactive, true },
        { "one of two nine days ago",
            { { .nick = "Ann", .lastOnline = kNow - 11 * kDay }, { .nick = "Bob", .lastOnline = kNow - 9 * kDay } },
            false },
        { "far off", { { .nick = "Ann", .lastOnline = std::numeric_limits<int64_t>::max() } }, false },
    };
    for (const Case& c : cases) {
        IntrusivePtr<ClanInfoScreen> screen = Open(c.members);
        ASSERT_TRUE(screen) << c.name;
        EXPECT_EQ(screen->clanInactive, c.inactive) << c.name;
        EXPECT_EQ(screen->GetTab(2)->IsOwnVisible(), !c.inactive) << c.name;
        EXPECT_EQ(screen->GetTab(3)->IsOwnVisible(), !c.inactive) << c.name;
    }
}

TEST_F(ClanInfoScreenTest, TheOwnRecordFollowsItsTagInTheListOrStaysAlone)
{
    Player& own = *client->ownPlayer;
    own.flags = 0x0008;
    // Eve is not in this list, so her record keeps clan 0 and flags 0x0008, and the window treats
    // her as a stranger of rank 0.
    IntrusivePtr<ClanInfoScreen> screen = Open({ { .nick = "Ann", .rank = 7 } });
    ASSERT_TRUE(screen);
    EXPECT_EQ(own.clanId, 0);
    EXPECT_EQ(own.flags, 0x0008);
    EXPECT_FALSE(screen->viewerInClan);
    EXPECT_EQ(screen->viewerRank, 0);

    // Now the list holds Eve, and her tag replaces the clan, rank and flags of the client's own
    // record. The window's viewer fields follow in the same refill.
    Open({ { .nick = "Ann", .rank = 7 }, { .nick = kOwnNick, .flags = 0x0080, .rank = 3 } });
    EXPECT_EQ(own.clanId, kClanId);
    EXPECT_EQ(own.clanRank, 3);
    EXPECT_EQ(own.flags, 0x0080);
    EXPECT_TRUE(screen->viewerInClan);
    EXPECT_TRUE(screen->viewerIsAdmin);
    EXPECT_EQ(screen->viewerRank, 3);
    EXPECT_FALSE(screen->IsClanChangeLocked()) << "the change is timed on the local clock, the server's is not later";

    // Rank 7 differs from the 3 taken before, so a match that ignored case would show up in the
    // check.
    Open({ { .nick = "eve", .rank = 7 } });
    EXPECT_EQ(own.clanRank, 3) << "the nick must match exactly";
}

TEST_F(ClanInfoScreenTest, TheSloganButtonIsTheLeadersWhileNoClanChangeLocksIt)
{
    struct Case {
        const char* name;
        uint16_t clanId;
        uint8_t rank;
        uint16_t flags;
        int64_t lastChange;
        bool shown;
    };
    // Rank 7 counts only in the clan shown and only while the change time is not ahead of the
    // clock. Flag 0x0080 overrides both conditions: the last case has clan 0 and a lock, and the
    // button still shows.
    const Case cases[] = {
        { "leader", kClanId, 7, 0, 0, true },
        { "leader of another clan", 9, 7, 0, 0, false },
        { "locked leader", kClanId, 7, 0, kNow + kDay, false },
        { "fighter", kClanId, 0, 0, 0, false },
        { "administrator outside", 0, 0, 0x0080, kNow + kDay, true },
    };
    for (const Case& c : cases) {
        Player& own = *client->ownPlayer;
        // The message for kActive lists only Ann, so the record set here is what the window sees.
        own.clanId = c.clanId;
        own.clanRank = c.rank;
        own.flags = c.flags;
        own.times[Player::kTimeClanChange] = c.lastChange;
        IntrusivePtr<ClanInfoScreen> screen = Open(kActive);
        ASSERT_TRUE(screen) << c.name;
        EXPECT_EQ(screen->IsClanChangeLocked(), c.lastChange > kNow) << c.name;
        EXPECT_EQ(screen->GetInfoEditButton()->IsOwnVisible(), c.shown) << c.name;
    }
}

TEST_F(ClanInfoScreenTest, TheTitleShowsAKnownClanWithItsNameAsText)
{
    IntrusivePtr<ClanInfoScreen> screen = Open(kActive);
    ASSERT_TRUE(screen);
    IntrusivePtr<GUIComponent> title = screen->GetComponent("title");
    EXPECT_EQ(title->GetCaption(), Text("claninfo.title")) << "an unknown clan keeps the title";
    auto clan = MakeCounted<ClanTag>();
    clan->clanId = kClanId;
    // The name holds markup on purpose. In the caption its # and { are parted by #{<0}, so
    // Red#{gold} becomes Red##{<0}{gold} and is shown as text instead of acting as markup.
    clan->name = "Red#{gold}";
    client->allClans->Add(clan);
    Open(kActive);
    EXPECT_EQ(title->GetCaption(), "#{clan8} Red##{<0}{gold}");
}

TEST_F(ClanInfoScreenTest, TheOkButtonClosesTheWindow)
{
    IntrusivePtr<ClanInfoScreen> screen = Open(kActive);
    ASSERT_TRUE(screen);
    IntrusivePtr<GUIComponent> ok = screen->GetComponent("okbutton");
    ASSERT_TRUE(ok);
    ClickWithFrames(WindowPointOf(*ok, kWidth, kHeight), [this](WindowPoint at) { Frame(at); });
    // The window may need some frames to leave the stack. The limit of 100 turns a window that
    // stays open into a failed check instead of an endless loop.
    for (int frame = 0; frame < 100 && FindScreen<ClanInfoScreen>(kClanInfoScreen); ++frame)
        Frame();
    EXPECT_FALSE(FindScreen<ClanInfoScreen>(kClanInfoScreen));
}

// The layout with all four tabs hidden.
class ClanInfoScreenWithoutTabs : public ClanInfoScreenTest {
protected:
    // SetUp calls this before the scene starts and goes on only if the result is empty, so any
    // error is returned as text.
    std::string LinkLayout() override
    {
        std::string linked = LinkDamagedProjectData({ kLayout });
        std::ifstream in(std::filesystem::path(ProjectDataFolder()) / kLayout, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        std::string text = content.str();
        // Each search starts from the beginning of the text, so the characters inserted for
        // earlier tabs do not matter. An unreadable layout gives an empty text and ends here with
        // the name of tab1.
        for (int tab = 1; tab <= 4; ++tab) {
            const std::string name = "<name>tab" + std::to_string(tab) + "</name>";
            const size_t at = text.find(name);
            if (at == std::string::npos)
                return "no " + name;
            text.insert(at + name.size(), "<visible>0</visible>");
        }
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the window loads it.
        std::ofstream(std::filesystem::path("data") / kLayout, std::ios::binary | std::ios::trunc) << text;
        return linked;
    }
};

TEST_F(ClanInfoScreenWithoutTabs, KeepsTheCurrentTabAndEnds)
{
    // Set after SetUp, which resets the shared state, and before Open. A start other than 0 tells
    // a kept tab from a reset one.
    ClanInfoScreen::Shared.currentTab = 1;
    IntrusivePtr<ClanInfoScreen> screen = Open(kInactive);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->IsLoaded());
    EXPECT_EQ(ClanInfoScreen::Shared.currentTab, 1);
    EXPECT_EQ(ShownPage(*screen), 1);
    // No tab is shown, so selecting a hidden one changes nothing, and the walk in either direction
    // must stop after finding none instead of circling for ever.
    screen->SelectTab(3);
    CtrlTab(false);
    CtrlTab(true);
    EXPECT_EQ(ClanInfoScreen::Shared.currentTab, 1);

    // An active clan shows tabs 2 and 3 again, while 0 and 1 stay hidden by the layout. Going on
    // from 1, the first one shown is 2.
    Open(kActive);
    EXPECT_EQ(ClanInfoScreen::Shared.currentTab, 2) << "the first tab shown from the current one on";
}

}
