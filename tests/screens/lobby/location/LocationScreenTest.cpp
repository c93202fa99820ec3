/*
 * Drives the lobby screen through frames on a project data tree and checks what a player would
 * notice: the page, pop-up, button or star shown, and the handlers, lists and chat messages
 * reached. The fixture first resets the client, the screen's static Shared state and the hint
 * flags; Open() then switches to the lobby, and Frame(), FrameIn() or EngineFrame() move one
 * shared test time forward. Most checks are tables. Where a table runs on one open lobby, its rows
 * depend on what the rows before them left behind, so reordering them changes the expected
 * results.
 */
#include "../ScreenFixture.h"
#include "client/GameClient.h"
#include "client/config/UserConfig.h"
#include "gui/GUIGridItem.h"
#include "gui/GUITab.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "model/lobby/MarketPage.h"
#include "model/lobby/MessageQueue.h"
#include "model/lobby/PrizeNotify.h"
#include "model/lobby/Tournament.h"
#include "model/world/LocationManager.h"
#include "rules/GameRules.h"
#include "screens/commerce/PreGameScreen.h"
#include "screens/commerce/RewardScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/ProjectData.h"
#include "support/SceneChildren.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Fixture for a lobby with a player who has nothing pending. The client, the user configuration
// and LocationScreen::Shared outlive a single test, so whatever a test changes there has to be put
// back by SetUp().
class LocationScreenTest : public ScreenFixture {
protected:
    // cutFiles is read here, so a derived fixture must have filled it by the end of its
    // constructor.
    void SetUp() override
    {
        // A fatal assertion inside a helper leaves only that helper, so the failure is asked for
        // before anything is built on the missing data.
        StartOnProjectData(cutFiles);
        if (HasFatalFailure())
            return;
        client->Reset();
        client->ownPlayer = MakeCounted<Player>();
        // The level equals previousLevel below, so no level-up is due and the lobby stays on top
        // once opened.
        client->ownPlayer->level = 3;
        client->ownPlayer->shortValues[2] = 1;
        // The welcome test reads this counter as the number of battles; a value above zero keeps
        // the newcomer's greeting away.
        client->ownPlayer->counters[8] = 5;
        client->previousLevel = 3;
        LocationScreen::Shared = LocationSharedState();
        // With the flags set, no first-visit hint covers the lobby; a test that wants one clears
        // its flag before opening.
        UserConfig::Instance()->settings.descriptionShown.fill(true);
    }

    // A lobby pushed on top that has run its first frame.
    IntrusivePtr<LocationScreen> Open()
    {
        // The action is run directly, so the lobby can be looked up at once, whereas
        // SwitchToLocationScreen() needs some frames to bring it up.
        SwitchToLocationAction().Execute();
        // The lookup goes by name, so older lobbies have to be removed before a second Open(). If
        // there is no such screen the cast gives null, and so does Open().
        auto location = IntrusivePtr<LocationScreen>(
            dynamic_cast<LocationScreen*>(ScreenManager::Instance()->FindByName("LocationScreen").Get()));
        // This frame does the opening work, such as the forced list fill and the release of held
        // messages. It can also put a pop-up on top, which is why tests check TopName()
        // separately.
        Frame();
        return location;
    }

    // One frame is 10 ms, so the loops of 200 frames below give a screen 2 seconds to come or go.
    void Frame()
    {
        now += 10;
        FrameAt(now);
    }

    // Jumps by ms in a single frame; the time between is not played through, so a timer is looked
    // at once, at the end of the jump.
    void FrameIn(int64_t ms)
    {
        now += ms;
        FrameAt(now);
    }

    // A frame through the engine's main loop, which takes the queued keyboard and mouse events in.
    void EngineFrame()
    {
        // The clock takes a difference and not a time: what now has gained since elapsed was set
        // is added, then elapsed catches up. With now at 20 and elapsed at 10, the clock moves on
        // by 10.
        now += 10;
        clock.AdvanceMilliseconds(now - elapsed);
        elapsed = now;
        RunTasksAt(graph->GetEngine(), kWidth / 2, kHeight / 2);
    }

    // Answers the pop-up on top and lets its closing run out.
    void CloseTopPopup()
    {
        auto popup = IntrusivePtr<PopupScreen>(dynamic_cast<PopupScreen*>(ScreenManager::Instance()->Top().Get()));
        ASSERT_TRUE(popup);
        const std::string name = popup->name;
        popup->OnYesClick(nullptr, 0, 0);
        for (int frame = 0; frame < 200 && TopName() == name; ++frame)
            Frame();
        ASSERT_NE(TopName(), name);
    }

    // The time choice has no cancel: the player leaves it only by choosing.
    void CloseTourTime()
    {
        // Works only with the time choice on top. A failed assertion ends this helper but not the
        // calling test.
        ASSERT_EQ(TopName(), "TourTimeScreen");
        // Close() only starts the closing, so frames follow until another screen is on top; the
        // last assertion catches one that never goes.
        ScreenManager::Instance()->Top()->Close();
        for (int frame = 0; frame < 200 && TopName() == "TourTimeScreen"; ++frame)
            Frame();
        ASSERT_NE(TopName(), "TourTimeScreen");
    }

    // Returns the index of the one visible page, -1 if none is visible and -2 if several are. With
    // pages 0 and 4 visible, shown goes from -1 to 0 and then to -2, so a comparison with a page
    // index also proves that no second page is visible.
    int32_t ShownPage(const LocationScreen& location) const
    {
        int32_t shown = -1;
        for (int32_t page = 0; page < LocationScreen::kPageCount; ++page) {
            IntrusivePtr<GUIComponent> component = location.GetPage(page);
            if (component && component->IsVisible())
                shown = shown == -1 ? page : -2;
        }
        return shown;
    }

    // Changes to the data tree, handed to StartOnProjectData(). Empty means the tree is used as it
    // is.
    std::vector<std::string> cutFiles;
    // Borrowed from the singleton; the same client serves the tests one after another.
    GameClient* client { GameClient::Instance() };
    // Test time in milliseconds. It starts at 0 for a test, because the framework builds a new
    // fixture for each, and only grows.
    int64_t now { 0 };
};

// The same fixture with the lobby's layout file taken out of the data tree, for the case where the
// screen can't load.
class LocationScreenWithoutLayout : public LocationScreenTest {
protected:
    // Set in the constructor because the framework calls SetUp() after it, and SetUp() already
    // needs the list.
    LocationScreenWithoutLayout() { cutFiles = { "-gui/locationscreen.xml" }; }
};

// Checks the sizes worked out from the screen size and the state of the parts before any input,
// which later tests build on.
TEST_F(LocationScreenTest, BuildsTheFrameFromItsLayout)
{
    IntrusivePtr<LocationScreen> location = Open();
    ASSERT_TRUE(location->IsLoaded());
    for (int32_t page = 0; page < LocationScreen::kPageCount; ++page) {
        EXPECT_TRUE(location->GetPage(page)) << page;
        ASSERT_TRUE(location->GetPageButton(page)) << page;
        EXPECT_EQ(location->GetPageButton(page)->GetTag(), page);
        EXPECT_FALSE(LocationScreen::Shared.pageCaptions[static_cast<size_t>(page)].empty()) << page;
    }
    // Adding 0.5 before the cast rounds to the nearest whole row. A height of 720 would give 568 /
    // 17 = 33.4, so 33 rows.
    EXPECT_EQ(location->GetPlayerGrids()[0]->GetRows(), static_cast<int32_t>((kHeight - 152) / 17.0f + 0.5f));
    EXPECT_EQ(location->GetRankGrids().size(), 11u);
    for (const IntrusivePtr<GUIGrid>& grid : location->GetRankGrids()) {
        EXPECT_EQ(grid->GetCellHeight(), 17.0f);
        // Half the screen height less 55, rounded in the same way: a height of 720 would give 305
        // / 17 = 17.9, so 18 rows.
        EXPECT_EQ(grid->GetRows(), static_cast<int32_t>((0.5f * kHeight - 55) / 17.0f + 0.5f));
    }
    // This is a static of the grid class, so the value set while building the lobby also reaches
    // grids made afterwards.
    EXPECT_EQ(GUIGrid::DefaultRowHeight, 17.0f);
    ASSERT_TRUE(location->GetGameGrid());
    EXPECT_EQ(location->GetGameGrid()->GetCellWidth(), kWidth - 240.0f);
    ASSERT_TRUE(location->GetBlockpostClanGrid());
    EXPECT_EQ(location->GetBlockpostClanGrid()->GetRows(), 10);
    // Game-type buttons start hidden, which is why the tests that use them call SetVisible(true)
    // first.
    for (const IntrusivePtr<GUIComponent>& button : location->GetGameTypeButtons()) {
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->IsVisible());
    }
    ASSERT_TRUE(location->GetGauge());
    EXPECT_FALSE(location->GetGauge()->playEffects);
    // Incoming chat is written to the client's view, so that view has to be this lobby's own
    // message box.
    EXPECT_EQ(client->messages.GetView(), location->GetObject<GUIEditBox>("messagelist"));
    EXPECT_EQ(location->GetLastArea(), client->ownPlayer->locationId);
    // Also catches problems that are only logged while the layout loads and that no expectation
    // above would notice.
    EXPECT_EQ(log->TextsFromLevel(LogLevelWarning.value), "");
}

// The colour of the look a component shows now.
uint32_t LookColor(const GUIComponent& component)
{
    // Gives 0 for a component without a node, which matches none of the looks compared below.
    IntrusivePtr<SceneNode> node = component.GetNode();
    return node ? node->GetGeometry().colors[0] : 0;
}

// Runs one table over both kinds of button, since the same event leads to different looks: a
// disabled rank button shows the selected look, a disabled game-type button keeps the plain one.
TEST_F(LocationScreenTest, RankAndGameTypeButtonsChangeTheirLooksByEvent)
{
    // The colours of the looks in the data tree's templates.
    constexpr uint32_t kRankNormal = 0xFF2A4A6A;
    constexpr uint32_t kRankHighlighted = 0xFF3C6C9A;
    constexpr uint32_t kRankSelected = 0xFF6A8AAA;
    constexpr uint32_t kGameOut = 0xFF243A52;
    constexpr uint32_t kGameIn = 0xFF36587A;
    IntrusivePtr<LocationScreen> location = Open();
    // act is applied to the button, and rank and game are the colours then expected of the two
    // kinds.
    struct LookCase {
        const char* step;
        std::function<void(GUIComponent&)> act;
        uint32_t rank;
        uint32_t game;
    };
    // The rows undo one another: mouse out follows mouse in, enabled follows disabled. Each starts
    // from the look the row before it left.
    const LookCase cases[] = {
        { "built", [](GUIComponent&) { }, kRankNormal, kGameOut },
        { "mouse in", [](GUIComponent& b) { b.FireEvent(GUIComponent::kMouseIn, 0, 0); }, kRankHighlighted, kGameIn },
        { "mouse out", [](GUIComponent& b) { b.FireEvent(GUIComponent::kMouseOut, 0, 0); }, kRankNormal, kGameOut },
        { "disabled", [](GUIComponent& b) { b.SetEnabled(false); }, kRankSelected, kGameOut },
        { "enabled", [](GUIComponent& b) { b.SetEnabled(true); }, kRankNormal, kGameOut },
    };
    // The rank-type buttons are tested on page 7, the game-type buttons on page 2 further down.
    location->SelectPage(7);
    // The selected rank type's button starts disabled.
    for (const IntrusivePtr<GUIComponent>& button : location->GetRankTypeButtons())
        button->SetEnabled(true);
    // The step is the outer loop, so all the buttons pass one step before any takes the next.
    for (const LookCase& c : cases) {
        for (const IntrusivePtr<GUIComponent>& button : location->GetRankTypeButtons()) {
            ASSERT_TRUE(button);
            c.act(*button);
            EXPECT_EQ(LookColor(*button), c.rank) << c.step;
        }
    }
    location->SelectPage(2);
    // The selected type's button starts disabled.
    for (const IntrusivePtr<GUIComponent>& button : location->GetGameTypeButtons())
        button->SetEnabled(true);
    for (const LookCase& c : cases) {
        for (const IntrusivePtr<GUIComponent>& button : location->GetGameTypeButtons()) {
            ASSERT_TRUE(button);
            button->SetVisible(true);
            c.act(*button);
            EXPECT_EQ(LookColor(*button), c.game) << c.step;
        }
    }
}

// A row event on the first cell of a grid that shows one row.
void FireOnFirstRow(GUIGrid& grid, int32_t event)
{
    // An empty grid gets a blank row first, so that the event has an item under it.
    if (grid.GetItemCount() == 0)
        grid.AddItem(MakeCounted<GUIGridItem>(MakeCounted<SceneNode>(), "", 0, 0));
    ASSERT_FALSE(grid.GetCells().empty());
    // The event is fired on the cell, as a mouse would do it, so the test also covers its way from
    // the cell to the handler of the grid.
    grid.GetCells().front()->FireEvent(event, 0, 0);
}

// Follows input from a grid row, tab or built button to its effect. The steps share one lobby, and
// each selects its page or list before using it.
TEST_F(LocationScreenTest, GridsTabsAndBuiltButtonsReachTheirHandlers)
{
    IntrusivePtr<LocationScreen> location = Open();
    int32_t joins = 0;
    int32_t infos = 0;
    // The counters replace the buttons' own click handlers. A row's double click is counted only
    // if it ends as a click on the matching button, and nothing is really joined or requested.
    location->GetComponent("joingamebutton")
        ->SetHandler(GUIComponent::kClick, [&joins](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { ++joins; });
    location->GetComponent("playerinfobutton")
        ->SetHandler(GUIComponent::kClick, [&infos](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { ++infos; });

    location->SelectPage(1);
    // A game is listed, shown and selected before the double click, so that the click lands on a
    // row with a game behind it.
    auto game = MakeCounted<GameParamsHeader>();
    game->gameId = 12;
    location->gameList->Add(game);
    location->UpdateGameInfo();
    location->GetGameGrid()->Select(0);
    FireOnFirstRow(*location->GetGameGrid(), GUIComponent::kDoubleClick);
    EXPECT_EQ(joins, 1) << "a game row's double click joins";

    location->SelectPlayerList(0);
    IntrusivePtr<GUIGrid> players = location->GetPlayerGrids()[0];
    players->AddItem(MakeCounted<GUIGridItem>(MakeCounted<SceneNode>(), "", 0, 0));
    players->Select(0);
    // The row went straight into the grid, so the buttons are brought in line with the new
    // selection by hand.
    location->UpdatePlayerButtons();
    FireOnFirstRow(*players, GUIComponent::kDoubleClick);
    EXPECT_EQ(infos, 1) << "a player row's double click asks for the player's information";

    // The friends tab is clicked only after its list exists and the tabs have been updated for it.
    auto friends = MakeCounted<PlayerTagSortedBlock>();
    friends->Insert(MakeCounted<PlayerTag>("Ann"));
    GameClient::Instance()->playerLists[GameClient::kListFriends] = friends;
    location->UpdatePlayerListTabs();
    location->GetComponent("playerlistfriend")->Click(true);
    EXPECT_EQ(location->currentPlayerList, 1) << "a player-list tab selects its list";

    location->SelectPage(7);
    IntrusivePtr<GUITab> rankTabs = location->GetObject<GUITab>("ranktab");
    ASSERT_TRUE(rankTabs);
    // The tabs are inserted by hand with the numbers 0 and 1; selecting the second is expected to
    // arrive as group 1.
    rankTabs->InsertItem(MakeCounted<GUITabItem>("clans", "", 0, false), 0);
    rankTabs->InsertItem(MakeCounted<GUITabItem>("players", "", 1, false), 1);
    rankTabs->Select(1);
    EXPECT_EQ(location->currentRankGroup, 1) << "the rank tab selects its group";
    location->GetRankTypeButtons()[3]->Click(true);
    // The rank type is kept per group: choosing 3 in group 1 must leave group 0 at its own value,
    // 0.
    EXPECT_EQ(location->rankKinds[1], 3) << "a rank-type button selects its type in the current group";
    EXPECT_EQ(location->rankKinds[0], 0);

    location->SelectPage(2);
    IntrusivePtr<GUIComponent> gameType = location->GetGameTypeButtons()[2];
    gameType->SetVisible(true);
    gameType->Click(true);
    EXPECT_EQ(location->GetNewGameParams().gametype, 2) << "a game-type button selects its type";
    // The choice goes to two places, the parameters of the new game and the stored settings.
    EXPECT_EQ(UserConfig::Instance()->settings.gameType, 2);
}

// Incoming messages are paused by the switch itself and must stay so until a lobby exists to take
// them.
TEST_F(LocationScreenTest, MessagesStayHeldFromTheSwitchToTheFirstFrame)
{
    SwitchToLocationScreen();
    ScreenManager* screens = ScreenManager::Instance();
    // The time limit ends the loop if the lobby never comes; the assertion after it then reports
    // that.
    while (!screens->FindByName("LocationScreen") && now < 2000) {
        EXPECT_TRUE(client->IsIncomingPaused()) << now;
        Frame();
    }
    ASSERT_TRUE(screens->FindByName("LocationScreen"));
    // The loop stops as soon as the lobby can be found, so one more frame makes sure it has run
    // its own first one, which lifts the pause.
    Frame();
    EXPECT_FALSE(client->IsIncomingPaused());
}

// A room can be a PreGameScreen object or a layout pop-up that only bears that name; the switch
// has to clear away both.
TEST_F(LocationScreenTest, TheSwitchClosesAPreGameRoomOnTop)
{
    // The pop-up is of an ordinary kind and counts as a room by its name alone.
    auto layoutRoom = [] {
        auto room = MakeCounted<PopupScreen>(kPopupInfo, "");
        room->name = "PreGameScreen";
        return IntrusivePtr<Screen>(room);
    };
    const struct {
        const char* name;
        std::function<IntrusivePtr<Screen>()> make;
    } rooms[] = {
        { "a pre-game room",
            [] { return IntrusivePtr<Screen>(MakeCounted<PreGameScreen>(GameParamsHeader {}, PreGamePlayerSlots {})); } },
        { "a layout room", layoutRoom },
    };
    ScreenManager* screens = ScreenManager::Instance();
    for (const auto& r : rooms) {
        screens->RemoveAll();
        IntrusivePtr<Screen> room = r.make();
        screens->Push(room, 0, true);
        SwitchToLocationScreen();
        // A layout screen closes over several frames, so right after the switch it need only be
        // closing. Any other screen must already be gone.
        auto* layout = dynamic_cast<GUIScreen*>(room.Get());
        EXPECT_TRUE(layout ? layout->IsClosing() : !screens->Contains(room.Get())) << r.name;
        // Waits for the lobby, by which time the closing room must have left the list as well.
        for (int frame = 0; frame < 200 && !screens->FindByName("LocationScreen"); ++frame)
            Frame();
        EXPECT_FALSE(screens->Contains(room.Get())) << r.name;
        EXPECT_TRUE(screens->FindByName("LocationScreen")) << r.name;
    }
}

// The page is remembered in Shared, not in the screen object, so it survives the removal of the
// first lobby.
TEST_F(LocationScreenTest, ANewLobbyOpensOnThePageLastShown)
{
    client->ownPlayer->shortValues[2] = 0;
    IntrusivePtr<LocationScreen> first = Open();
    EXPECT_EQ(ShownPage(*first), 0);
    first->SelectPage(4);
    EXPECT_EQ(ShownPage(*first), 4);
    // Removed first, because Open() searches by name and could otherwise return the old lobby.
    ScreenManager::Instance()->Remove(first);
    IntrusivePtr<LocationScreen> second = Open();
    EXPECT_EQ(LocationScreen::Shared.currentPage, 4);
    EXPECT_EQ(ShownPage(*second), 4);
    // A page whose button is hidden gives way to a shown one.
    second->GetPageButton(7)->SetVisible(false);
    // Page 7 is asked for while its button is hidden, and page 0 is shown instead.
    second->SelectPage(7);
    EXPECT_EQ(ShownPage(*second), 0);
}

// acknowledged becomes the client's previousLevel and level the player's own. A level-up is due
// when level is the higher one, but an acknowledged level of 0 holds back all three pop-ups.
// covered puts an information pop-up over the lobby beforehand.
struct PopupCase {
    const char* name;
    int32_t acknowledged;
    int16_t level;
    bool reward;
    bool match;
    bool covered;
    const char* top;
};

// The first rows take away one reason at a time, which shows the order: reward, then level-up,
// then tour time.
TEST_F(LocationScreenTest, OnePopupAFrameRewardBeforeLevelUpBeforeTourTime)
{
    const PopupCase cases[] = {
        { "all three", 3, 4, true, true, false, "RewardScreen" },
        { "level and match", 3, 4, false, true, false, "LevelupScreen" },
        { "match only", 3, 3, false, true, false, "TourTimeScreen" },
        { "nothing", 3, 3, false, false, false, "LocationScreen" },
        { "not acknowledged", 0, 4, true, true, false, "LocationScreen" },
        { "covered", 3, 4, true, true, true, "PopupScreen" },
    };
    for (const PopupCase& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        PrizeNotifyQueue::Instance()->Clear();
        // Zero keeps the frame inside Open() from using up a pop-up, since the tournament of the
        // previous row is still set at that point. The values of the row follow after opening.
        client->previousLevel = 0;
        IntrusivePtr<LocationScreen> location = Open();
        client->previousLevel = c.acknowledged;
        client->ownPlayer->level = c.level;
        if (c.reward)
            PrizeNotifyQueue::Instance()->Push(MakeCounted<PrizeNotify>(0, 1, 1));
        client->tournament = MakeCounted<Tournament>();
        client->tournament->matchState.state = c.match ? TournamentMatchState::kStateMatch : 0;
        if (c.covered)
            ScreenManager::Instance()->Push(MakeCounted<PopupScreen>(kPopupInfo, "x"), 0, true);
        const size_t before = ScreenManager::Instance()->GetScreens().size();
        Frame();
        EXPECT_EQ(TopName(), c.top) << c.name;
        const size_t pushed = ScreenManager::Instance()->GetScreens().size() - before;
        // Counts the pushed screens as well as naming the top one, so a second pop-up hidden under
        // the first would fail. None may be added where the lobby or the covering pop-up stays on
        // top.
        EXPECT_EQ(pushed, std::string(c.top) == "LocationScreen" || c.covered ? 0u : 1u) << c.name;
    }
    // The level-up follows once the reward is closed, and the level counts as acknowledged.
    ScreenManager::Instance()->RemoveAll();
    PrizeNotifyQueue::Instance()->Clear();
    client->previousLevel = 0;
    // Without a tournament only the reward and the level-up are left to compete.
    client->tournament.Reset();
    IntrusivePtr<LocationScreen> location = Open();
    client->previousLevel = 3;
    client->ownPlayer->level = 4;
    PrizeNotifyQueue::Instance()->Push(MakeCounted<PrizeNotify>(0, 1, 1));
    Frame();
    auto reward = IntrusivePtr<RewardScreen>(dynamic_cast<RewardScreen*>(ScreenManager::Instance()->Top().Get()));
    ASSERT_TRUE(reward);
    ASSERT_EQ(reward->name, "RewardScreen");
    reward->OnOkClick();
    for (int frame = 0; frame < 200 && TopName() == "RewardScreen"; ++frame)
        Frame();
    // The reward may leave during the last frame of the loop, so the lobby gets another frame on
    // top to offer the level-up.
    Frame();
    EXPECT_EQ(TopName(), "LevelupScreen");
    // Showing the level-up raises previousLevel from 3 to 4, so the same level isn't offered
    // again.
    EXPECT_EQ(client->previousLevel, 4);
}

TEST_F(LocationScreenTest, TheTourTimeIsOfferedOncePerMatch)
{
    IntrusivePtr<LocationScreen> location = Open();
    client->tournament = MakeCounted<Tournament>();
    // A reference into the client's tournament, so changes made here are seen by the lobby on its
    // next frame. It holds only while that tournament object stays in place.
    TournamentMatchState& match = client->tournament->matchState;
    match.state = TournamentMatchState::kStateMatch;
    match.round = 1;
    Frame();
    ASSERT_EQ(TopName(), "TourTimeScreen");
    CloseTourTime();
    struct MatchCase {
        const char* name;
        uint8_t state;
        int8_t round;
        int8_t mask;
        const char* top;
    };
    // Round 1 has been offered above, so the first row expects nothing and round 2 is offered
    // afresh. Leaving the match forgets the round, so round 2 comes up once more in the new match.
    // In the last row a nonzero mask means that a time is already chosen.
    const MatchCase cases[] = {
        { "closed without a choice", TournamentMatchState::kStateMatch, 1, 0, "LocationScreen" },
        { "the next round", TournamentMatchState::kStateMatch, 2, 0, "TourTimeScreen" },
        { "out of the match", 0, 2, 0, "LocationScreen" },
        { "a new match of the same round", TournamentMatchState::kStateMatch, 2, 0, "TourTimeScreen" },
        { "a time chosen", 0, 3, 0, "LocationScreen" },
        { "a match with its time", TournamentMatchState::kStateMatch, 3, 1, "LocationScreen" },
    };
    for (const MatchCase& c : cases) {
        match.state = c.state;
        match.round = c.round;
        match.gameMask = c.mask;
        // Two frames, so that a choice pushed one frame late is still noticed.
        Frame();
        Frame();
        EXPECT_EQ(TopName(), c.top) << c.name;
        // Left open, the choice would cover the lobby and spoil the next row.
        if (TopName() == "TourTimeScreen")
            CloseTourTime();
    }
}

TEST_F(LocationScreenTest, TheWelcomeFollowsTheBattleCounterOnTheFirstInput)
{
    struct WelcomeCase {
        int32_t battles;
        bool stored;
        const char* top;
    };
    // A player without battles whose flag isn't stored is welcomed; one with 3 battles and a
    // stored flag isn't. Both must end with the flag set and the first input used up.
    const WelcomeCase cases[] = { { 0, false, "PopupScreen" }, { 3, true, "LocationScreen" } };
    for (const WelcomeCase& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        // Shared outlives the screen, so it is renewed per row; otherwise the first row would
        // leave firstInputPending cleared for the second.
        LocationScreen::Shared = LocationSharedState();
        UserConfig::Instance()->settings.descriptionShown[0] = c.stored;
        client->ownPlayer->counters[8] = c.battles;
        IntrusivePtr<LocationScreen> location = Open();
        Frame();
        EXPECT_EQ(TopName(), c.top) << c.battles;
        EXPECT_TRUE(UserConfig::Instance()->settings.descriptionShown[0]) << c.battles;
        EXPECT_FALSE(LocationScreen::Shared.firstInputPending);
    }
}

// Uses EngineFrame() because key events are queued in the engine and only its main loop takes them
// in.
TEST_F(LocationScreenTest, EnterSaysOnItsEdgeNotWhileHeld)
{
    LocationScreen::Shared.firstInputPending = false;
    IntrusivePtr<LocationScreen> location = Open();
    IntrusivePtr<GUIComponent> say = location->GetComponent("saybutton");
    ASSERT_TRUE(say);
    int32_t says = 0;
    say->SetHandler(GUIComponent::kClick, [&says](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { ++says; });
    // says is the running total and not the clicks of one step, so an unchanged number means that
    // nothing was said.
    const struct {
        const char* step;
        std::function<void()> keys;
        int32_t says;
    } steps[] = {
        { "pressed", [] { engine_events::PressNamedKey("Return"); }, 1 },
        { "held", [] { }, 1 },
        { "repeated by the keyboard", [] { engine_events::PressNamedKey("Return"); }, 1 },
        { "released", [] { engine_events::ReleaseNamedKey("Return"); }, 1 },
        { "pressed again", [] { engine_events::PressNamedKey("Return"); }, 2 },
    };
    // Two frames per step, because a key that fired on every frame while held would show up as an
    // extra click.
    for (const auto& s : steps) {
        s.keys();
        EngineFrame();
        EngineFrame();
        EXPECT_EQ(says, s.says) << s.step;
    }
    // The last step leaves the key down; it is released so that it doesn't stay held beyond this
    // test.
    engine_events::ReleaseNamedKey("Return");
    EngineFrame();
}

TEST_F(LocationScreenTest, AFirstVisitHintShowsOncePerFlag)
{
    LocationScreen::Shared.firstInputPending = false;
    // Flag 4 belongs to the hint of page 1, and it has to be cleared before the page is selected.
    UserConfig::Instance()->settings.descriptionShown[4] = false;
    IntrusivePtr<LocationScreen> location = Open();
    location->SelectPage(1);
    Frame();
    EXPECT_EQ(TopName(), "HintScreen");
    // The flag is set as soon as the hint is shown, without waiting for it to be closed.
    EXPECT_TRUE(UserConfig::Instance()->settings.descriptionShown[4]);
    // Taken off directly, without a closing to wait for; the next frame would bring the hint back
    // if the flag weren't respected.
    ScreenManager::Instance()->Remove(ScreenManager::Instance()->Top());
    Frame();
    EXPECT_EQ(TopName(), "LocationScreen");
}

TEST_F(LocationScreenTest, ListsAreRefilledAtMostEvery2500MsPerKind)
{
    LocationScreen::Shared.firstInputPending = false;
    IntrusivePtr<LocationScreen> location = Open();
    // playerListFills counts the refills of a list, so a skipped refill can be told from one that
    // changed nothing.
    const int32_t forced = location->playerListFills[1];
    EXPECT_EQ(forced, 1);
    struct ThrottleCase {
        int64_t afterMs;
        bool changed;
        int32_t fills;
    };
    // The forced fill came with the lobby at 0 ms; later changes wait until more than 2500 ms have passed.
    const ThrottleCase cases[] = {
        { 1000, true, 1 },
        { 1400, false, 1 },
        { 100, false, 2 },
        { 100, true, 2 },
        { 2400, false, 2 },
        { 10, false, 3 },
    };
    // The frames fall at 1010, 2410, 2510, 2610, 5010 and 5020 ms. The change at 1010 waits until
    // 2510, the first frame more than 2500 ms after 0. The change at 2610 isn't served at 5010,
    // which is exactly 2500 ms later, but at 5020.
    for (const ThrottleCase& c : cases) {
        // Marked once only: the mark must last through the frames that come too early, or the
        // change would be lost.
        if (c.changed)
            client->playerListDirty[1] = true;
        FrameIn(c.afterMs);
        EXPECT_EQ(location->playerListFills[1], c.fills) << now;
    }
    // Only list 1 was marked, so list 0 keeps its single fill from opening.
    EXPECT_EQ(location->playerListFills[0], 1);
}

TEST_F(LocationScreenTest, TheStarTwinklesOnlyAboveOneByOneEvery500Ms)
{
    LocationScreen::Shared.firstInputPending = false;
    IntrusivePtr<LocationScreen> location = Open();
    struct StarCase {
        int32_t width;
        int32_t height;
        int32_t page;
        int64_t afterMs;
        bool shown;
    };
    // Both sides must exceed one, so 20 by 1 isn't enough. The first star comes at 1810 ms; at
    // 2110 only 300 ms have passed, and at 2410 the next one is due. A starPage of 5 then shows
    // none, while 1 lets the star through again.
    const StarCase cases[] = {
        { 1, 1, 9, 600, false },
        { 20, 1, 9, 600, false },
        { 20, 20, 9, 600, true },
        { 20, 20, 9, 300, false },
        { 20, 20, 9, 300, true },
        { 20, 20, 5, 600, false },
        { 20, 20, 1, 600, true },
    };
    for (const StarCase& c : cases) {
        location->starWidth = c.width;
        location->starHeight = c.height;
        location->starPage = c.page;
        // The time of the last star is compared before and after, so a change means that the frame
        // made a star.
        const int64_t before = location->GetLastStar();
        FrameIn(c.afterMs);
        EXPECT_EQ(location->GetLastStar() != before, c.shown) << c.width << "x" << c.height << " page " << c.page;
    }
}

TEST_F(LocationScreenTest, TheStarIsSeenWhereItTwinkles)
{
    LocationScreen::Shared.firstInputPending = false;
    IntrusivePtr<LocationScreen> location = Open();
    location->starWidth = 20;
    location->starHeight = 20;
    location->starPage = LocationScreen::kStarOnEveryPage;
    location->starPosition = Vector3(100, 50, 0);
    FrameIn(600);
    // A drawing pass is needed because the checks read the render order and world positions of the
    // nodes.
    graph->BeginFrame();
    graph->Render();
    graph->EndFrame();
    int32_t stars = 0;
    for (const IntrusivePtr<HierarchyNode>& node : graph->GetRenderOrder()) {
        auto* scene = dynamic_cast<SceneNode*>(node.Get());
        // The star is recognised by its depth of -100; nodes at other depths belong to the rest of
        // the lobby.
        if (!scene || !scene->IsAlive() || scene->GetWorldPosition().z != -100.0f)
            continue;
        ++stars;
        // The star may appear anywhere in the 20 by 20 area centred on starPosition, half a side
        // each way: x from 90 to 110 and y from 40 to 60.
        EXPECT_LE(std::abs(scene->GetWorldPosition().x - 100.0f), 10.0f);
        EXPECT_LE(std::abs(scene->GetWorldPosition().y - 50.0f), 10.0f);
    }
    EXPECT_EQ(stars, 1);
}

TEST_F(LocationScreenTest, AGameTipAtOnceThenEveryHalfHourWithTheTradeWarning)
{
    LocationScreen::Shared.firstInputPending = false;
    IntrusivePtr<LocationScreen> location = Open();
    // Opening the lobby already gave the first tip, so its time is no longer 0.
    const int64_t first = LocationScreen::Shared.lastTipTime;
    EXPECT_NE(first, 0);
    // Stops 20 ms short of the period, where no tip may come. The 100 ms that follow end 80 ms
    // past it.
    FrameIn(LocationScreen::kTipPeriodMs - 20);
    EXPECT_EQ(LocationScreen::Shared.lastTipTime, first);
    FrameIn(100);
    EXPECT_GT(LocationScreen::Shared.lastTipTime, first);

    // The tip goes to the active channel; with a trade channel the warning follows there.
    MessageQueue* queue = MessageQueue::Instance();
    // Empties the queue of the tips sent so far, so that the count of two covers only the next
    // call.
    while (queue->HasMessages())
        queue->Pop();
    client->messages.CreateChannel("$t", false, false);
    // A time of 0 stands for no tip yet, so the next input handling gives one without waiting for
    // the period.
    LocationScreen::Shared.lastTipTime = 0;
    location->ProcessInput();
    ASSERT_EQ(queue->GetCount(), 2u);
    IntrusivePtr<MSGData> tip = queue->Pop();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->channel, "$sd");
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // whatever tip follows it.
    EXPECT_EQ(tip->text.rfind("#{warning16}", 0), 0u);
    IntrusivePtr<MSGData> warning = queue->Pop();
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->channel, "$t");
    EXPECT_EQ(warning->text, Text("msg.tradewarn"));
}

TEST_F(LocationScreenTest, TheMarketButtonShowsForCommerceAndTheLevel)
{
    // Read from the rules, so the cases stay right at the edge when the limit in the data changes.
    const int16_t minLevel = static_cast<int16_t>(GameRules::Instance()->market_minlevel);
    // Commerce on the account is needed, a warning mark takes the button away, and the moderator
    // flag lifts only the level limit.
    const struct {
        const char* name;
        int8_t account;
        uint16_t flags;
        int16_t level;
        bool shown;
    } cases[] = {
        { "commerce at the level", 0x02, 0, minLevel, true },
        { "no commerce", 0, 0, minLevel, false },
        { "a warning mark", 0x02, 0x1000, minLevel, false },
        { "below the level", 0x02, 0, static_cast<int16_t>(minLevel - 1), false },
        { "a moderator below the level", 0x02, 0x0080, static_cast<int16_t>(minLevel - 1), true },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        client->account.flags = c.account;
        client->ownPlayer->flags = c.flags;
        client->ownPlayer->level = c.level;
        // Keeps both levels equal, so that no level-up pop-up is due while the lobby opens.
        client->previousLevel = c.level;
        IntrusivePtr<LocationScreen> location = Open();
        EXPECT_EQ(location->GetComponent("marketbutton")->IsVisible(), c.shown) << c.name;
    }
}

TEST_F(LocationScreenTest, AConcludedDealBlinksTheMarketButtonInOddSeconds)
{
    LocationScreen::Shared.firstInputPending = false;
    client->account.flags = 0x02;
    client->ownPlayer->level = static_cast<int16_t>(GameRules::Instance()->market_minlevel);
    client->previousLevel = client->ownPlayer->level;
    IntrusivePtr<LocationScreen> location = Open();
    IntrusivePtr<GUIComponent> market = location->GetComponent("marketbutton");
    ASSERT_TRUE(market->IsVisible());
    // The test keeps its own pointer to the deal on the market page, so the table can mark it
    // bought or not between frames.
    auto deal = MakeCounted<MarketItem>();
    client->marketPage2 = MakeCounted<MarketPage>();
    client->marketPage2->AddItem(deal);
    // The times are absolute. 1200 lies in second 1 and blinks, 1900 is still in second 1 and
    // doesn't blink again, 2300 is in an even second, and 3100 and 7300 blink anew. At 1100 and
    // 5300 the second is odd but no deal is concluded.
    const struct {
        int64_t at;
        int64_t bought;
        bool blinks;
    } cases[] = {
        { 1100, 0, false },
        { 1200, 1, true },
        { 1900, 1, false },
        { 2300, 1, false },
        { 3100, 1, true },
        { 5300, 0, false },
        { 7300, 1, true },
    };
    for (const auto& c : cases) {
        deal->boughtTime = c.bought;
        const int64_t before = LocationScreen::Shared.lastMarketBlink;
        // Turns the absolute time into a step; the times in the table must therefore rise.
        FrameIn(c.at - now);
        EXPECT_EQ(LocationScreen::Shared.lastMarketBlink != before, c.blinks) << c.at;
    }
    // The flash: a green sprite of the button's size on the button, fading out within 500 ms.
    size_t flashes = 0;
    for (const IntrusivePtr<SceneNode>& child : Children(*market->GetNode())) {
        // Flashes are told from other children by their colour, and finished ones are left out, so
        // only the blink at 7300 is counted.
        if (child->GetGeometry().colors[0] != 0xAA00FF00 || !child->IsAlive())
            continue;
        ++flashes;
        EXPECT_EQ(child->GetGeometry().displayWidth, static_cast<float>(market->GetWidth()));
        EXPECT_EQ(child->GetGeometry().displayHeight, static_cast<float>(market->GetHeight()));
    }
    EXPECT_EQ(flashes, 1u);
    // Moves to 7900 ms: past the fade, yet still in second 7, so no new flash can take the place
    // of the old one.
    FrameIn(600);
    for (const IntrusivePtr<SceneNode>& child : Children(*market->GetNode()))
        EXPECT_FALSE(child->GetGeometry().colors[0] == 0xAA00FF00 && child->IsAlive());
}

TEST_F(LocationScreenTest, ABlockpostAreaSwapsThePageButtonsWithoutTheAppearEffect)
{
    LocationManager::Instance()->Load(kLocationsFileName);
    LocationScreen::Shared.firstInputPending = false;
    client->ownPlayer->locationId = 1;
    IntrusivePtr<LocationScreen> location = Open();
    // The current area is found from the player's location while the lobby opens, which needs the
    // location data loaded above.
    ASSERT_TRUE(client->currentArea);
    struct AreaCase {
        uint16_t area;
        bool open;
    };
    // Area 3 is the blockpost: it hides the buttons of pages 1 and 2 and shows that of page 3.
    // Going 1, 3, 2 tests the swap in both directions.
    const AreaCase cases[] = { { 1, true }, { 3, false }, { 2, true } };
    for (const AreaCase& c : cases) {
        client->ownPlayer->locationId = c.area;
        Frame();
        EXPECT_EQ(location->GetLastArea(), c.area);
        EXPECT_EQ(location->GetPageButton(1)->IsVisible(), c.open) << c.area;
        EXPECT_EQ(location->GetPageButton(2)->IsVisible(), c.open) << c.area;
        EXPECT_EQ(location->GetPageButton(3)->IsVisible(), !c.open) << c.area;
        // Shared keeps its own record of the shown buttons, which must agree with what is visible
        // after each swap.
        for (int32_t page = 1; page <= 3; ++page)
            EXPECT_EQ(LocationScreen::Shared.pageButtonShown[static_cast<size_t>(page)],
                location->GetPageButton(page)->IsVisible())
                << c.area;
    }
    // An area missing from the data leaves the buttons as they were.
    client->ownPlayer->locationId = 999;
    // The unknown area clears currentArea but still counts as the last area seen, and button 1
    // stays visible from area 2.
    Frame();
    EXPECT_FALSE(client->currentArea);
    EXPECT_EQ(location->GetLastArea(), 999);
    EXPECT_TRUE(location->GetPageButton(1)->IsVisible());
}

TEST_F(LocationScreenTest, TheAreaMapPlansTheRouteToANewArea)
{
    LocationManager::Instance()->Load(kLocationsFileName);
    LocationScreen::Shared.firstInputPending = false;
    client->ownPlayer->locationId = 1;
    IntrusivePtr<LocationScreen> location = Open();
    auto mapParent = MakeCounted<SceneNode>();
    // The map gets a parent node of its own, so the route can be tested without opening the page
    // that shows it.
    location->areaMap = MakeCounted<GlobalMapManager>(mapParent, 640, 360);
    const CellPoint first = LocationManager::Instance()->GetArea(1)->position;
    const CellPoint second = LocationManager::Instance()->GetArea(2)->position;
    // The party is placed on area 1, the player's current area, so a route has a sensible start.
    location->areaMap->SetPartyPosition(Vector2(static_cast<float>(first.x), static_cast<float>(first.y)));
    Frame();
    EXPECT_TRUE(location->areaMap->GetRoute().empty()) << "no route while the area stays";
    client->ownPlayer->locationId = 2;
    Frame();
    // Fatal when empty, because the next line takes the last point of the route, which has to be
    // the position of the new area.
    ASSERT_FALSE(location->areaMap->GetRoute().empty());
    EXPECT_EQ(location->areaMap->GetRoute().back(), second);
    // Another page lets the map go.
    location->SelectPage(4);
    EXPECT_FALSE(location->areaMap);
}

// Calls the lobby's public methods without its components; they must simply return, and the
// missing layout is reported in the log.
TEST_F(LocationScreenWithoutLayout, DoesNothingButLetTheMessagesThrough)
{
    LocationScreen::Shared.firstInputPending = false;
    // Paused on purpose, so the later check proves that the lobby releases the messages even when
    // it failed to load.
    client->SetPauseIncoming(true);
    IntrusivePtr<LocationScreen> location = Open();
    EXPECT_FALSE(location->IsLoaded());
    EXPECT_FALSE(client->IsIncomingPaused());
    for (int32_t page = 0; page < LocationScreen::kPageCount; ++page)
        location->SelectPage(page);
    location->RefreshLocation(true);
    location->UpdateGameInfo();
    // These star settings would make a loaded lobby twinkle after 600 ms; here the frame must pass
    // without the layout's parts.
    location->starWidth = 20;
    location->starHeight = 20;
    location->starPage = LocationScreen::kStarOnEveryPage;
    FrameIn(600);
    EXPECT_FALSE(location->GetGauge());
    EXPECT_FALSE(location->GetGameGrid());
    EXPECT_TRUE(log->Contains("locationscreen.xml"));
}

}
