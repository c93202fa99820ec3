/*
 * Drives the battle screen through whole battles and checks what it shows and which controller
 * operations it asks for. The fixture builds a window, loads the data, starts a battle from a
 * serialised start message, and then either calls the screen's Execute directly or runs main loop
 * frames with simulated mouse and key events. Time comes from a hand-moved clock, so the timers'
 * thresholds can be tested to the millisecond. The client, the battle controller, the screen stack
 * and the application are process-wide singletons, so state left in them reaches the next test
 * unless it is put back.
 */
#include "battle/control/BattleController.h"
#include "battle/view/GameMenuScreen.h"
#include "battle/view/GameScreen.h"
#include "battle/view/MapView.h"
#include "battle/view/VisualUnit.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "core/task/Timer.h"
#include "gui/IconManager.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "media/GameMouse.h"
#include "media/SceneGraph.h"
#include "model/lobby/MessageQueue.h"
#include "platform/HGE.h"
#include "rules/UnitFaceRepository.h"
#include "support/BattleStartWire.h"
#include "support/DataItems.h"
#include "support/DrawnBox.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/SceneChildren.h"
#include "support/SceneGraphSetUp.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Window points start at the top left corner, while screen positions start at the centre. The
// literal mouse points in the cases, and the edges at 376 and 282, hold for this window size
// alone.
constexpr int kGameScreenWidth = 800;
constexpr int kGameScreenHeight = 600;
constexpr int64_t kGameScreenOwnId = 700;
constexpr int64_t kGameScreenRivalId = 701;
// The same id goes into the own player's first unit slot, the client's unit record and the start
// body. They have to agree, or the battle would not take up the client's record.
constexpr int64_t kGameScreenOwnUnit = 7001;
constexpr int64_t kGameScreenRivalUnit = 7011;
constexpr const char* kGameScreenOwnNick = "Hero";
constexpr uint16_t kGameScreenYard = 3;
constexpr uint32_t kGameScreenSeed = 12345;

// The own player against a rival on the yard, started from its 505 body, on a window of the default size.
class GameScreenTest : public testing::Test {
protected:
    // The default member initialisers run before this body, so the client and the battle
    // controller are fetched before Application::Instance() is called here.
    GameScreenTest()
    {
        Application::Instance();
        BaseFile::ShortStringLengths = true;
        // The window is made at the test's size first: the prototypes' set-up would make it at the configuration's
        // full-screen default, where the desktop is larger and mouse points come scaled.
        StartSceneGraph(folder, kGameScreenWidth, kGameScreenHeight);
        UseDataPrototypes(folder);
        graph = StartGuiScene(folder, kGameScreenWidth, kGameScreenHeight);
        SetStartupPopupLayouts();
        // The cases use a last tick of 0 to mean that a timer has not stepped yet, so the clock is
        // moved 100 seconds on before a battle records its first tick.
        Advance(100000);
        client->ownPlayer = MakeCounted<Player>();
        client->ownPlayer->id = kGameScreenOwnId;
        client->ownPlayer->SetNick(kGameScreenOwnNick);
        // One filled slot out of three. Key 1 therefore selects this unit, while key 2 finds an
        // empty slot and is expected to do nothing.
        client->ownPlayer->unitIds = { kGameScreenOwnUnit, 0, 0 };
        client->units[0] = MakeCounted<::Unit>(kGameScreenOwnId, kGameScreenOwnUnit);
        // The queue is shared by the whole process, so messages left by the set-up or by an
        // earlier test are dropped before the battle starts.
        while (MessageQueue::Instance()->Pop()) { }
    }

    ~GameScreenTest() override
    {
        // The callbacks go first: ending a battle asks for the menu music, and a callback set by a
        // test body refers to locals that no longer exist by now.
        GameScreen::onMusicRequested = nullptr;
        GameScreen::onAreaBackdropHideRequested = nullptr;
        battle->EndBattle();
        ScreenManager::Instance()->RemoveAll();
        // Run after the battle is ended and the screens are removed, so that the task manager
        // deals with the removal while the player and the unit are still set. The tests that watch
        // a screen go away repeat these three steps in the same order.
        Application::Instance()->GetTaskManager()->Update();
        client->ownPlayer = nullptr;
        client->units[0] = nullptr;
    }

    // Puts the own player in team 1 and the rival in team 2, with one unit each. It returns a
    // plain value, so a test can change participants, looks or flags before turning it into the
    // message.
    static BattleStartSpec TwoSides(int32_t gametype = 1)
    {
        BattleStartSpec spec;
        spec.params.header.gametype = gametype;
        spec.params.settingId = kGameScreenYard;
        spec.params.seed = kGameScreenSeed;
        spec.participants = { { kGameScreenOwnId, kGameScreenOwnNick, 1, 0, 0, 0 }, { kGameScreenRivalId, "Rival", 2, 3, 0, 0 } };
        spec.units = { { kGameScreenOwnId, kGameScreenOwnUnit, 1 }, { kGameScreenRivalId, kGameScreenRivalUnit, 2 } };
        // Computed from the same setting and seed as the parameters above. Whoever changes one of
        // them in a test has to compute the check again.
        spec.mapCheck = GeneratedMapCheck(kGameScreenYard, kGameScreenSeed, 0);
        return spec;
    }

    // Returns the screen without running a frame, so its timers have not stepped and it takes no
    // input yet. Tests that call Execute themselves start from here, and those that send events
    // use StartOnTop. The result can be null when the start fails, so callers check it.
    IntrusivePtr<GameScreen> Start(int32_t gametype = 1)
    {
        // The controller reads the message inside StartBattle, so it has to be in place first.
        battle->startMessage = BattleStartStream(TwoSides(gametype));
        battle->StartBattle();
        return battle->gameScreen;
    }

    void Advance(int64_t milliseconds)
    {
        // The clock moves first and the two timers run after it, so that code asking them for the
        // time sees the new value. No task runs here, which lets a test change the time and then
        // make exactly one pass of the screen.
        clock.AdvanceMilliseconds(milliseconds);
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetGameTimer()->Execute();
    }

    // One pass of the main loop's tasks with the mouse at the window point.
    void Frame(int x, int y, int64_t milliseconds = 10)
    {
        // Time moves before the tasks run, by 10 ms unless told otherwise. A Click takes three
        // frames and so costs 30 ms, which matters to a test that also counts on the timers'
        // thresholds.
        Advance(milliseconds);
        RunTasksAt(graph->GetEngine(), x, y);
    }

    // The mouse on the middle of the screen's component.
    void Hover(GameScreen& screen, const char* name)
    {
        IntrusivePtr<GUIComponent> component = screen.GetComponent(name);
        // A fatal failure leaves just this function, and the caller goes on. Click wraps its call
        // for that reason, so that it does not press the button at a stale point.
        ASSERT_TRUE(component) << name;
        const WindowPoint at = WindowPointOf(*component, kGameScreenWidth, kGameScreenHeight);
        // Kept so that Click presses and releases at the very point that was hovered, even if the
        // component moves or hides in between.
        m_mouseX = at.x;
        m_mouseY = at.y;
        Frame(m_mouseX, m_mouseY);
    }

    // Hovers the component, then presses and releases the left button on it.
    void Click(GameScreen& screen, const char* name)
    {
        ASSERT_NO_FATAL_FAILURE(Hover(screen, name));
        // The press and the release each get a frame of their own. Were both queued before a
        // single frame, the button would not be seen held.
        engine_events::PressButton(1);
        Frame(m_mouseX, m_mouseY);
        engine_events::ReleaseButton(1);
        Frame(m_mouseX, m_mouseY);
    }

    // The battle screen taking input: its first run starts it, its input runs from the next frame on.
    IntrusivePtr<GameScreen> StartOnTop(int32_t gametype = 1)
    {
        IntrusivePtr<GameScreen> screen = Start(gametype);
        Frame(0, 0, 1000);
        Frame(0, 0);
        return screen;
    }

    // The turn player's row shown at the top of the list, with the participant's time left.
    void PrepareTurnRow(GameScreen& screen, int64_t playerId, uint32_t timeLeft)
    {
        // Writes the state by hand instead of going through UpdatePlayerList. The player must be
        // known to the turn manager, because the result of FindPlayer is used unchecked, and the
        // row reads "Hero [1]" even when the rival has the turn.
        battle->turnPlayerId = playerId;
        battle->turnManager->FindPlayer(playerId)->timeLeft = timeLeft;
        // The bare text stays in playerRows, and the list widget gets the text with the time in
        // front. Each step starts from the bare text, so "01:35 Hero [1]" turns into "01:32 Hero
        // [1]" rather than gathering a second time.
        screen.playerRows = { "Hero [1]" };
        screen.turnRow = 0;
        screen.toolbar.playerList->Clear();
        screen.toolbar.playerList->AddLine("Hero [1]");
    }

    // Reads the widget, which is what the player sees, and not playerRows, which holds the row
    // without its time.
    std::string TurnLine(const GameScreen& screen) const { return screen.toolbar.playerList->GetLine(0); }

    // A key pressed and released with the mouse resting at the window point.
    void Tap(const char* key, int x = kRestX, int y = kRestY)
    {
        // A frame follows both the press and the release, so actions bound to either of them have
        // run when this returns.
        engine_events::PressNamedKey(key);
        Frame(x, y);
        engine_events::ReleaseNamedKey(key);
        Frame(x, y);
    }

    // The left button pressed and released at the window point.
    void ClickAt(int x, int y)
    {
        ClickWithFrames({ x, y }, [this](WindowPoint at) { Frame(at.x, at.y); });
    }

    using Calls = std::vector<std::pair<std::string, std::vector<int64_t>>>;
    // The controller's operations the action runs.
    Calls Record(const std::function<void()>& action)
    {
        Calls calls;
        // The probe writes into a local vector by reference, so it has to be taken off again
        // before the function returns.
        battle->SetEventProbe([&calls](const std::string& operation, const std::vector<int64_t>& arguments) {
            calls.emplace_back(operation, arguments);
        });
        action();
        battle->SetEventProbe(nullptr);
        return calls;
    }

    // A window point over the map, away from the edges and the screen's components.
    static constexpr int kRestX = 560;
    // Together with kRestX this is the position (160, -40) from the centre, well inside the scroll
    // edges, so resting the mouse here does not move the map.
    static constexpr int kRestY = 260;
    // The start body's participants and units, as the input and player list cases name them.
    static constexpr int64_t kInputOwnId = 700;
    // These repeat the values of the constants at the top, and some tests mix both sets, so a
    // change has to be made in both places.
    static constexpr int64_t kInputRivalId = 701;
    static constexpr int64_t kInputOwnUnit = 7001;
    static constexpr int64_t kInputRivalUnit = 7011;
    static constexpr const char* kInputOwnNick = "Hero";

    // The screen's lastRestTick and lastRun are compared with this timer, not with the game timer.
    static int64_t CoreNow() { return Application::Instance()->GetTimer()->GetTime(); }

    // A member, so that the folder still exists while the destructor's body ends the battle and
    // removes the screens.
    TempFolder folder;
    ManualClock clock;
    // Set by the constructor from StartGuiScene. Frame dereferences it, so it must not be null
    // when a test starts sending input.
    SceneGraph* graph { nullptr };
    GameClient* client { GameClient::Instance() };
    BattleController* battle { BattleController::Instance() };

private:
    // The last point Hover went to. Frame with explicit coordinates leaves it alone, so it is not
    // a record of where the mouse is now.
    int m_mouseX { 0 };
    int m_mouseY { 0 };
};

TEST_F(GameScreenTest, TheLayoutHasEveryComponentTheScreenNames)
{
    ASSERT_TRUE(graph);
    IntrusivePtr<GameScreen> screen = Start();
    ASSERT_TRUE(screen);
    // The remaining checks read the screen's widgets directly, so a layout that failed to load has
    // to stop the test here.
    ASSERT_TRUE(screen->IsLoaded());
    EXPECT_EQ(screen->name, "GameScreen");
    for (const char* name : { "menubutton", "closechatbutton", "cancelbutton", "bonuspanelclosebtn", "flagbutton",
             "chatroot", "chatbutton", "debugmsg", "gameresttimer", "clanbonuspanel", "bonusbtnroot", "cbpanel",
             "toolbar", "value_ap", "value_ap_counter", "weaponslot1", "weaponslot2", "weaponslot2hint",
             "weaponslot2frame", "secondweaponicon", "inputbox", "cinema", "endbutton", "nextunitbutton",
             "inventorybutton", "swapweaponbutton", "objective" })
        EXPECT_TRUE(screen->GetRootComponent()->FindChild(name, true)) << name;
    EXPECT_TRUE(screen->chatTabs);
    EXPECT_TRUE(screen->messageList);
    EXPECT_TRUE(screen->editBox);
    ASSERT_TRUE(screen->toolbar.playerList);
    EXPECT_TRUE(screen->toolbar.component);
    EXPECT_TRUE(screen->toolbar.endButton);
    EXPECT_TRUE(screen->toolbar.inputBox);
    EXPECT_TRUE(screen->toolbar.cinema);

    // Every component and widget the screen looks up is there.
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    // The battle made the first screen before the capture was attached. This second one runs the
    // loading again, and a look-up that fails with a warning would leave its text in the capture.
    auto again = MakeCounted<GameScreen>();
    EXPECT_TRUE(again->IsLoaded());
    EXPECT_EQ(capture->TextsFromLevel(LogLevelWarning.value), "");
}

TEST_F(GameScreenTest, TheMenuButtonOpensTheBattleMenuOnTop)
{
    IntrusivePtr<GameScreen> screen = StartOnTop();
    ASSERT_TRUE(screen);
    Click(*screen, "menubutton");
    IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
    ASSERT_TRUE(top);
    // The type is checked because something is on top in either case: had the click missed the
    // button, the battle screen itself would still be there.
    EXPECT_TRUE(dynamic_cast<GameMenuScreen*>(top.Get()));
}

TEST_F(GameScreenTest, StartsWithItsPanelsHiddenAndTheBattleChatActive)
{
    // Both values are the opposite of what the checks below expect, so the checks pass because
    // starting a battle sets them and not because they were right before.
    client->autoCombat = true;
    Application::Instance()->GetGameTimer()->SetRunning(false);
    MessageManager& chat = client->messages;
    IntrusivePtr<GameScreen> screen = Start();
    ASSERT_TRUE(screen && screen->IsLoaded());

    EXPECT_FALSE(client->autoCombat);
    EXPECT_TRUE(Application::Instance()->GetGameTimer()->IsRunning());
    EXPECT_FALSE(screen->restTimerLabel->IsOwnVisible());
    EXPECT_FALSE(screen->clanBonusPanel->IsOwnVisible());
    EXPECT_FALSE(screen->chatRoot->IsOwnVisible());
    EXPECT_EQ(screen->toolbar.weaponSlot2Hint->GetNode()->GetAlpha(), 0);
    EXPECT_TRUE(screen->sayToAll);
    EXPECT_EQ(screen->restTimeMs, 0);
    // Minus one stands for no turn row, and the cell (-1, -1) below for no cell under the pointer.
    // Zero would not do, as row 0 and cell (0, 0) exist.
    EXPECT_EQ(screen->turnRow, -1);
    EXPECT_EQ(screen->minimapCell, CellPoint(-1, -1));

    const GUIList& players = *screen->toolbar.playerList;
    EXPECT_EQ(players.GetBackgroundColour(), GameScreen::kPlayerListBackground);
    EXPECT_EQ(players.GetSelectorColour(), GameScreen::kPlayerListSelector);
    EXPECT_FALSE(players.HasScrollBar());

    // On the 800 x 600 screen this is (-300, -200), the window point (100, 100). The minimap tests
    // work out their mouse points from it.
    EXPECT_EQ(screen->minimapCentre, Vector3(100 - ScreenWidth / 2, 100 - ScreenHeight / 2, -1));
    // Gives 376 to either side and 282 up and down. A mouse beyond these lines scrolls the map.
    EXPECT_FLOAT_EQ(screen->edgeLeft, -0.47f * ScreenWidth);
    EXPECT_FLOAT_EQ(screen->edgeRight, 0.47f * ScreenWidth);
    EXPECT_FLOAT_EQ(screen->edgeTop, -0.47f * ScreenHeight);
    EXPECT_FLOAT_EQ(screen->edgeBottom, 0.47f * ScreenHeight);
    ASSERT_TRUE(screen->announcementRoot);
    // That is (-390, 160) from the centre, or the window point (10, 460).
    EXPECT_EQ(screen->announcementRoot->GetPosition(), Vector3(10 - ScreenWidth / 2, ScreenHeight / 2 - 140, 0));

    EXPECT_EQ(chat.GetView(), screen->messageList);
    EXPECT_EQ(chat.GetTabs(), screen->chatTabs);
    EXPECT_EQ(chat.GetInput(), screen->editBox);
    IntrusivePtr<MsgChannelData> team = chat.FindChannel("$bt");
    IntrusivePtr<MsgChannelData> common = chat.FindChannel("$bc");
    ASSERT_TRUE(team);
    ASSERT_TRUE(common);
    // Both battle channels exist from the start, but just one may be active, and what the player
    // types goes to the active one.
    EXPECT_FALSE(team->active);
    EXPECT_TRUE(common->active);
    EXPECT_EQ(chat.GetActiveChannel(), common);
}

TEST_F(GameScreenTest, TheAreaMusicPlaysInTheBattleAndTheMenuMusicAfterIt)
{
    std::vector<std::string> music;
    int32_t backdropHides = 0;
    // The lambdas hold references to the two locals above, so they have to be taken off before
    // this body ends.
    GameScreen::onMusicRequested = [&music](const std::string& path) { music.push_back(path); };
    GameScreen::onAreaBackdropHideRequested = [&backdropHides] { ++backdropHides; };
    // The area has to be in place before the battle starts, as its music is asked for during the
    // start.
    client->currentArea = MakeCounted<LocationArea>();
    client->currentArea->music = "/sound/areamusic.xml";
    IntrusivePtr<GameScreen> screen = Start();
    ASSERT_TRUE(screen);
    // The whole list is compared, so a second request for the same music would fail as well as a
    // missing one.
    EXPECT_EQ(music, std::vector<std::string>({ "/sound/areamusic.xml" }));
    EXPECT_EQ(backdropHides, 1);

    battle->EndBattle();
    ScreenManager::Instance()->RemoveAll();
    Application::Instance()->GetTaskManager()->Update();
    // The test holds a reference of its own, which would keep the screen alive. It is dropped
    // before checking for the music that follows the battle.
    screen = nullptr;
    EXPECT_EQ(music, std::vector<std::string>({ "/sound/areamusic.xml", GameScreen::kMenuMusic }));
    GameScreen::onMusicRequested = nullptr;
    GameScreen::onAreaBackdropHideRequested = nullptr;
    // The client outlives the test, and the fixture's destructor does not reset the area.
    client->currentArea = nullptr;
}

TEST_F(GameScreenTest, TheLobbyChannelIsHiddenAndBattleChannelsAreNotMadeTwice)
{
    MessageManager& chat = client->messages;
    // Both channels are made before the battle, so the start has to deal with ones that are
    // already there: hide the first and take over the second.
    IntrusivePtr<MsgChannelData> lobby = chat.CreateChannel("", false, false);
    IntrusivePtr<MsgChannelData> team = chat.CreateChannel("$bt", false, false);
    IntrusivePtr<GameScreen> screen = Start();
    ASSERT_TRUE(screen && screen->IsLoaded());
    EXPECT_TRUE(lobby->hidden);
    // Compares the pointers. A new channel made under the same key would pass a check by key but
    // would have lost what the old one held.
    EXPECT_EQ(chat.FindChannel("$bt"), team);
    int32_t common = 0;
    // Counts over the whole list, because FindChannel returns a single channel and would not
    // reveal a second one with the same key.
    for (const IntrusivePtr<MsgChannelData>& channel : chat.channels)
        common += channel->key == chat.FindChannel("$bc")->key ? 1 : 0;
    EXPECT_EQ(common, 1);
}

TEST_F(GameScreenTest, ATutorialHasNoPetButton)
{
    struct Case {
        int32_t gametype;
        bool petButton;
    };
    // Type 0 is the tutorial. The other two show that the button is hidden for that type and not
    // for battles in general.
    for (const Case& c : { Case { 0, false }, Case { 1, true }, Case { 2, true } }) {
        IntrusivePtr<GameScreen> screen = Start(c.gametype);
        ASSERT_TRUE(screen && screen->petButton) << c.gametype;
        EXPECT_EQ(screen->petButton->IsOwnVisible(), c.petButton) << c.gametype;
        // Each round ends its battle and empties the screen stack, so the next one does not start
        // on top of it. After a failed assertion the fixture's destructor does the same.
        battle->EndBattle();
        ScreenManager::Instance()->RemoveAll();
    }
}

TEST_F(GameScreenTest, TheRestTimerShowsBelowAnHourInAFontByTheTimeLeft)
{
    struct Case {
        int64_t restMs;
        bool shown;
        // The font follows the time left: 2 below ten minutes, 1 below thirty minutes, 0 below an
        // hour. The cases sit on both sides of each limit, so 599999 ms still has font 2 and
        // 600000 ms has font 1.
        int32_t font;
        // Seconds are cut, not rounded: 599999 ms reads 09:59.
        std::string caption;
    };
    const Case cases[] = {
        { 0, false, 0, "" },
        { -5000, false, 0, "" },
        { 1000, true, 2, "#[!0x66000000]00:01" },
        { 599999, true, 2, "#[!0x66000000]09:59" },
        { 600000, true, 1, "#[!0x66000000]10:00" },
        { 1799999, true, 1, "#[!0x66000000]29:59" },
        { 1800000, true, 0, "#[!0x66000000]30:00" },
        { 3599999, true, 0, "#[!0x66000000]59:59" },
        { 3600000, false, 0, "" },
    };
    IntrusivePtr<GameScreen> screen = Start();
    ASSERT_TRUE(screen && screen->restTimerLabel);
    for (const Case& c : cases) {
        // Set to the opposite of the expected state, so that the step itself has to show or hide
        // the label.
        screen->restTimerLabel->SetVisible(!c.shown);
        // With no earlier tick the step has nothing to measure from and subtracts nothing, so each
        // case is shown with exactly the time it names.
        screen->lastRestTick = 0;
        screen->restTimeMs = c.restMs;
        screen->Execute();
        EXPECT_EQ(screen->restTimeMs, c.restMs) << c.restMs;
        EXPECT_EQ(screen->restTimerLabel->IsOwnVisible(), c.shown) << c.restMs;
        // A hidden label may keep the font and text of the case before it, so they are not
        // checked.
        if (!c.shown)
            continue;
        EXPECT_EQ(screen->restTimerLabel->GetCaptionStyle().font, c.font) << c.restMs;
        EXPECT_EQ(screen->restTimerLabel->GetCaption(), c.caption) << c.restMs;
    }
}

TEST_F(GameScreenTest, TheRestTimerCountsDownByTheMeasuredTimeEvery900Ms)
{
    IntrusivePtr<GameScreen> screen = Start();
    ASSERT_TRUE(screen);
    // Half a second above the ten minute limit, so that the first subtraction also carries the
    // label over into the next font.
    screen->restTimeMs = 600500;
    screen->Execute();
    EXPECT_EQ(screen->restTimeMs, 600500);
    EXPECT_EQ(screen->lastRestTick, CoreNow());
    // Exactly 900 ms is not enough, since the step needs more than that. The tick stays where it
    // was, so the time is not lost.
    Advance(900);
    screen->Execute();
    EXPECT_EQ(screen->restTimeMs, 600500);
    Advance(1);
    screen->Execute();
    // The subtraction is the full 901 ms since the first step, not a fixed 900. That leaves 599599
    // ms, which reads 09:59.
    EXPECT_EQ(screen->restTimeMs, 600500 - 901);
    EXPECT_EQ(screen->restTimerLabel->GetCaption(), "#[!0x66000000]09:59");
    EXPECT_EQ(screen->restTimerLabel->GetCaptionStyle().font, 2);
    // One late step takes off all 2500 ms at once, so a slow frame does not make the clock run
    // behind.
    Advance(2500);
    screen->Execute();
    EXPECT_EQ(screen->restTimeMs, 600500 - 901 - 2500);
}

TEST_F(GameScreenTest, TheFirstTurnStepSubtractsNothingAndLaterStepsTheMeasuredTime)
{
    IntrusivePtr<GameScreen> screen = Start();
    ASSERT_TRUE(screen && screen->toolbar.playerList);
    // 95000 ms is 1 minute 35 seconds. The first pass notes the time and writes the row without
    // taking anything off.
    PrepareTurnRow(*screen, kGameScreenRivalId, 95000);
    screen->Execute();
    EXPECT_EQ(battle->turnManager->FindPlayer(kGameScreenRivalId)->timeLeft, 95000u);
    EXPECT_EQ(TurnLine(*screen), "01:35 Hero [1]");
    // The turn timer steps after more than 1000 ms, so exactly 1000 changes neither the time nor
    // the tick.
    Advance(1000);
    screen->Execute();
    EXPECT_EQ(battle->turnManager->FindPlayer(kGameScreenRivalId)->timeLeft, 95000u);
    // Now 2500 ms have passed since the first step, the unused 1000 included. 95000 less 2500 is
    // 92500, which reads 01:32.
    Advance(1500);
    screen->Execute();
    EXPECT_EQ(battle->turnManager->FindPlayer(kGameScreenRivalId)->timeLeft, 95000u - 2500);
    EXPECT_EQ(TurnLine(*screen), "01:32 Hero [1]");
}

TEST_F(GameScreenTest, NoTurnTimerWithoutATurnPlayerOrRow)
{
    struct Case {
        int64_t turnPlayer;
        int32_t row;
    };
    IntrusivePtr<GameScreen> screen = Start();
    ASSERT_TRUE(screen && screen->toolbar.playerList);
    // No player has the turn; the player has no row in the list; the id is one that the turn
    // manager does not know. In each case the row has to stay as it was, without a time in front.
    for (const Case& c : { Case { 0, 0 }, Case { kGameScreenRivalId, -1 }, Case { 999, 0 } }) {
        PrepareTurnRow(*screen, kGameScreenRivalId, 30000);
        // Overwritten after PrepareTurnRow, which needs an id that the turn manager knows, while
        // 999 is not one.
        battle->turnPlayerId = c.turnPlayer;
        screen->turnRow = c.row;
        // One past the step's threshold, so the row cannot stay unchanged merely because the timer
        // was not due.
        Advance(1001);
        screen->Execute();
        EXPECT_EQ(TurnLine(*screen), "Hero [1]") << c.turnPlayer << " " << c.row;
    }
}

TEST_F(GameScreenTest, ARunOutTurnShowsTheMarkAndClosesTheOwnPopups)
{
    struct Case {
        int64_t turnPlayer;
        int32_t actionModeAfter;
    };
    IntrusivePtr<GameScreen> screen = Start();
    ASSERT_TRUE(screen && screen->toolbar.playerList);
    // When the own turn runs out, the action mode goes back to 0. When the rival's does, the mode
    // stays 3, since the own player's choices are not affected by it.
    for (const Case& c : { Case { kGameScreenOwnId, 0 }, Case { kGameScreenRivalId, 3 } }) {
        PrepareTurnRow(*screen, c.turnPlayer, 400);
        // Both cases share a screen, so the tick is cleared to let the second one begin with a
        // first step that subtracts nothing.
        screen->lastTurnTick = 0;
        screen->Execute();
        // 400 ms already reads 00:00, but the overdue mark is not there yet. It comes with the
        // time reaching zero, not with the text showing zero.
        EXPECT_EQ(TurnLine(*screen), "00:00 Hero [1]") << c.turnPlayer;
        // Set after the first step, so that a change of the mode can only come from the step in
        // which the time runs out.
        battle->actionMode = 3;
        // Takes 1001 ms from 400. The time left is unsigned, so it has to stop at 0: a plain
        // subtraction would wrap round to a huge value.
        Advance(1001);
        screen->Execute();
        EXPECT_EQ(battle->turnManager->FindPlayer(c.turnPlayer)->timeLeft, 0u) << c.turnPlayer;
        EXPECT_EQ(TurnLine(*screen), std::string(GameScreen::kOverdueTurnPrefix) + "00:00 Hero [1]") << c.turnPlayer;
        EXPECT_EQ(battle->actionMode, c.actionModeAfter) << c.turnPlayer;
    }
}

TEST_F(GameScreenTest, TheLastSecondsOfTheOwnTurnAreCountedOncePerValue)
{
    IntrusivePtr<GameScreen> screen = Start();
    ASSERT_TRUE(screen && screen->toolbar.playerList);
    // The counters are static and may hold counts from earlier tests, so the checks compare with
    // this value rather than with zero.
    const int32_t before = GameScreen::GetCountsShown();
    // The first step shows 16 seconds and counts nothing. The next one leaves 15499 ms, which is
    // 15 and the first value counted, and the one after leaves 14498 ms, which is 14.
    PrepareTurnRow(*screen, kGameScreenOwnId, 16500);
    screen->Execute();
    EXPECT_EQ(GameScreen::GetCountsShown(), before);
    Advance(1001);
    screen->Execute();
    EXPECT_EQ(GameScreen::GetLastCountShown(), 15);
    EXPECT_EQ(GameScreen::GetCountsShown(), before + 1);
    Advance(1001);
    screen->Execute();
    EXPECT_EQ(GameScreen::GetLastCountShown(), 14);
    EXPECT_EQ(GameScreen::GetCountsShown(), before + 2);

    // The next turn reaches the same second as the last one shown: not shown again.
    battle->turnManager->FindPlayer(kGameScreenOwnId)->timeLeft = 15499;
    // 15499 less 1001 is 14498, which is 14 again. The value is compared with the last one shown,
    // without regard to which turn it belonged to.
    Advance(1001);
    screen->Execute();
    EXPECT_EQ(GameScreen::GetLastCountShown(), 14);
    EXPECT_EQ(GameScreen::GetCountsShown(), before + 2);

    // The rival's last seconds are not counted.
    PrepareTurnRow(*screen, kGameScreenRivalId, 9000);
    // Leaves 7999 ms, well within the range that is counted for the own player, so it is the owner
    // of the turn that keeps the count away.
    Advance(1001);
    screen->Execute();
    EXPECT_EQ(GameScreen::GetLastCountShown(), 14);
    EXPECT_EQ(GameScreen::GetCountsShown(), before + 2);
}

// The red count of a turn's last seconds, centred below the battle's clock, stands clear of it in its largest font
// and of the objective line above them.
TEST_F(GameScreenTest, TheLastSecondsCountStandsClearOfTheBattleClock)
{
    IntrusivePtr<GameScreen> screen = Start();
    ASSERT_TRUE(screen && screen->restTimerLabel);
    // 598000 ms, or 09:58, which is under ten minutes and so gives the clock the font asked for
    // below.
    screen->restTimeMs = 9 * 60 * 1000 + 58 * 1000;
    screen->Execute();
    ASSERT_TRUE(screen->restTimerLabel->IsOwnVisible());
    ASSERT_EQ(screen->restTimerLabel->GetCaptionStyle().font, 2);
    IntrusivePtr<GUIComponent> objective = screen->GetComponent("objective");
    ASSERT_TRUE(objective);
    // The real text from the language resources, because the box measured below depends on how
    // long the line is.
    objective->SetCaption(LanguageResources::Instance()->GetText("Screen.Game.CanCollectItems"));
    objective->SetVisible(true);
    PrepareTurnRow(*screen, kGameScreenOwnId, 15500);
    const int32_t counts = GameScreen::GetCountsShown();
    Advance(1001);
    screen->Execute();
    // Without a new count the boxes below would measure an old node or none, so this has to hold
    // before the geometry is looked at.
    ASSERT_EQ(GameScreen::GetCountsShown(), counts + 1);
    ASSERT_TRUE(screen->GetCountNode());
    // The boxes are taken from the nodes as drawn, so font and scale are part of the measurement.
    const DrawnBox count = DrawnBox::Of(*screen->GetCountNode());
    const DrawnBox clock = DrawnBox::Of(*screen->restTimerLabel->GetCaptionNode());
    const DrawnBox line = DrawnBox::Of(*objective->GetCaptionNode());
    // Twice its size, centred where the count stands.
    EXPECT_NEAR((count.left + count.right) / 2, 0, 1) << count;
    // 230 above the centre of a 600 high screen is 70 below its top edge.
    EXPECT_NEAR((count.top + count.bottom) / 2, -230, 1) << count;
    EXPECT_FALSE(count.Meets(clock)) << count << " meets " << clock;
    EXPECT_FALSE(count.Meets(line)) << count << " meets " << line;
    // The clock and the objective line are compared too, so each of the three pairs is covered.
    EXPECT_FALSE(clock.Meets(line)) << clock << " meets " << line;
}

TEST_F(GameScreenTest, TheMinimapIsScaledByTheLongerSideAndTheFrameFollowsTheView)
{
    struct Case {
        int16_t width;
        int16_t height;
        float scale;
    };
    IntrusivePtr<GameScreen> screen = Start();
    ASSERT_TRUE(screen);
    // The longer side always comes out as 120: 40 cells at 3, 60 at 2, 30 at 4. The cases have the
    // longer side across, then down, then both sides equal.
    for (const Case& c : { Case { 40, 20, 3.0f }, Case { 24, 60, 2.0f }, Case { 30, 30, 4.0f } }) {
        battle->visualMap = MakeCounted<VisualMap>(MakeCounted<Map>(c.width, c.height));
        // The view takes the same size as the new map, since the position of the frame is worked
        // out from both.
        MapView::Instance()->Setup(c.width, c.height, nullptr);
        if (screen->toolbar.minimapBase)
            screen->toolbar.minimapBase->Kill(true);
        // With the old base killed and the pointer emptied, the screen has to build a new one at
        // the scale of this map.
        screen->SetMinimapBase(nullptr);
        battle->minimapChanged = true;
        battle->minimapNode = MakeCounted<SceneNode>();
        battle->minimapUnitsNode = MakeCounted<SceneNode>();
        const CellPoint viewed(5, 7);
        // Scrolling to the negated point of a cell brings that cell to the middle of the view, so
        // the frame is expected to stand on cell (5, 7).
        const Vector3 point = MapView::Instance()->CellToScreen(viewed, false);
        MapView::Instance()->SetScrollPosition(Vector2(-point.x, -point.y));
        // The minimap is worked on after more than kThrottleMs, hence the extra millisecond.
        Advance(GameScreen::kThrottleMs + 1);
        screen->Execute();

        const IntrusivePtr<SceneNode>& base = screen->GetMinimapBase();
        ASSERT_TRUE(base) << c.width;
        EXPECT_FLOAT_EQ(base->GetScale().x, c.scale) << c.width;
        EXPECT_FLOAT_EQ(base->GetScale().y, c.scale) << c.width;
        EXPECT_FLOAT_EQ(base->GetRotation(), GameScreen::kMinimapRotation) << c.width;
        EXPECT_EQ(base->GetPosition(), screen->minimapCentre) << c.width;
        EXPECT_EQ(base->GetLayer(), screen->GetLayer()) << c.width;
        // The screen takes the flag back itself, so the controller has to set it again for each
        // redraw.
        EXPECT_FALSE(battle->minimapChanged);

        const IntrusivePtr<SceneNode>& frame = screen->toolbar.minimapFrame;
        ASSERT_TRUE(frame) << c.width;
        EXPECT_EQ(frame->GetParent(), base.Get()) << c.width;
        // Turned against the base by the same angle, so the frame stands straight on the screen
        // while the map beneath it is turned.
        EXPECT_FLOAT_EQ(frame->GetRotation(), -GameScreen::kMinimapRotation) << c.width;
        // Counted in cells from the middle of the map, as the base brings the scale. On the 40 x
        // 20 map cell (5, 7) gives 5.5 - 20 = -14.5 across and 7.5 - 10 = -2.5 down.
        EXPECT_NEAR(frame->GetPosition().x, viewed.x + 0.5f - c.width / 2.0f, 1e-3) << c.width;
        EXPECT_NEAR(frame->GetPosition().y, viewed.y + 0.5f - c.height / 2.0f, 1e-3) << c.width;
        EXPECT_FLOAT_EQ(frame->GetPosition().z, -2.0f) << c.width;

        const IntrusivePtr<SceneNode>& content = screen->toolbar.minimapContent;
        ASSERT_TRUE(content) << c.width;
        EXPECT_EQ(content->GetParent(), base.Get()) << c.width;
        EXPECT_EQ(battle->minimapNode->GetParent(), content.Get()) << c.width;
        // The terrain picture at depth 1 and the units at 0.5 share a parent and differ in depth
        // alone, which keeps the two apart in the drawing order.
        EXPECT_EQ(battle->minimapNode->GetPosition(), Vector3(0, 0, 1)) << c.width;
        EXPECT_EQ(battle->minimapUnitsNode->GetPosition(), Vector3(0, 0, 0.5f)) << c.width;
    }
}

TEST_F(GameScreenTest, ARedrawnMinimapReplacesTheContentAndKeepsPicturesHandedAgain)
{
    IntrusivePtr<GameScreen> screen = Start();
    ASSERT_TRUE(screen);
    battle->minimapNode = MakeCounted<SceneNode>();
    // The controller may hand over a map picture without a units picture, and the minimap still
    // has to be built.
    battle->minimapUnitsNode = nullptr;
    battle->minimapChanged = true;
    Advance(GameScreen::kThrottleMs + 1);
    screen->Execute();
    // Kept by a reference of the test's own, so that it can still be asked whether it is alive
    // after it has been replaced.
    const IntrusivePtr<SceneNode> first = screen->toolbar.minimapContent;
    ASSERT_TRUE(first);
    EXPECT_EQ(battle->minimapNode->GetParent(), first.Get());

    // The same picture node is handed over a second time. It has to move to the new content, as
    // killing the old content must not take it along.
    battle->minimapChanged = true;
    Advance(GameScreen::kThrottleMs + 1);
    screen->Execute();
    ASSERT_TRUE(screen->toolbar.minimapContent);
    EXPECT_NE(screen->toolbar.minimapContent, first);
    EXPECT_FALSE(first->IsAlive());
    EXPECT_TRUE(battle->minimapNode->IsAlive());
    EXPECT_EQ(battle->minimapNode->GetParent(), screen->toolbar.minimapContent.Get());
}

TEST_F(GameScreenTest, TheMinimapWaitsForTheThrottle)
{
    IntrusivePtr<GameScreen> screen = Start();
    ASSERT_TRUE(screen);
    screen->Execute();
    // Measured from a pass that has just run, so the two advances below are the exact distance
    // from it.
    const int64_t last = screen->lastRun;
    // Exactly the throttle is still too early. The millisecond that follows makes it due.
    Advance(GameScreen::kThrottleMs);
    screen->Execute();
    EXPECT_EQ(screen->lastRun, last);
    Advance(1);
    screen->Execute();
    EXPECT_EQ(screen->lastRun, CoreNow());
}

TEST_F(GameScreenTest, TheCloseButtonsHideTheirPanels)
{
    ASSERT_TRUE(graph);
    IntrusivePtr<GameScreen> screen = StartOnTop();
    ASSERT_TRUE(screen && screen->IsLoaded());
    // The screen stays on the stack while the battle runs.
    ASSERT_TRUE(ScreenManager::Instance()->Contains(screen.Get()));
    // Both are shown by hand, and a single click has to hide the two of them: the input line does
    // not outlive the chat panel.
    screen->chatRoot->SetVisible(true);
    screen->toolbar.inputBox->SetVisible(true);
    Click(*screen, "closechatbutton");
    EXPECT_FALSE(screen->chatRoot->IsOwnVisible());
    EXPECT_FALSE(screen->toolbar.inputBox->IsOwnVisible());

    screen->clanBonusPanel->SetVisible(true);
    Click(*screen, "bonuspanelclosebtn");
    EXPECT_FALSE(screen->clanBonusPanel->IsOwnVisible());
}

TEST_F(GameScreenTest, EscapeClosesTheTopmostPanelFirst)
{
    ASSERT_TRUE(graph);
    IntrusivePtr<GameScreen> screen = StartOnTop();
    ASSERT_TRUE(screen && screen->IsLoaded());
    // With the three open at once, each press may close one: first the clan bonus panel, then the
    // input line, then the chat. The checks after each press also look at the next panel to see
    // that it is still open.
    screen->clanBonusPanel->SetVisible(true);
    screen->toolbar.inputBox->SetVisible(true);
    screen->chatRoot->SetVisible(true);
    // The mouse away from every component.
    const auto escape = [this] {
        engine_events::PressNamedKey("Escape");
        Frame(600, 300);
        engine_events::ReleaseNamedKey("Escape");
        Frame(600, 300);
    };
    escape();
    EXPECT_FALSE(screen->clanBonusPanel->IsOwnVisible());
    EXPECT_TRUE(screen->toolbar.inputBox->IsOwnVisible());
    escape();
    EXPECT_FALSE(screen->toolbar.inputBox->IsOwnVisible());
    EXPECT_TRUE(screen->chatRoot->IsOwnVisible());
    escape();
    EXPECT_FALSE(screen->chatRoot->IsOwnVisible());
    // The last press is used up by the chat panel, so it must not open a menu over the battle as
    // well.
    EXPECT_EQ(ScreenManager::Instance()->GetScreens().back().Get(), screen.Get());
}

TEST_F(GameScreenTest, TheButtonsCallTheControllersOperations)
{
    using Calls = std::vector<std::pair<std::string, std::vector<int64_t>>>;
    struct Case {
        const char* component;
        Calls expected;
    };
    // The pet button enters the pet command mode; the first weapon slot enters no mode without an area weapon.
    const Case cases[] = {
        { "flagbutton", { { "SetActionMode", { BattleController::kModePetCommand, 0 } } } },
        { "inventorybutton", { { "OpenUnitInventory", { kGameScreenOwnUnit } } } },
        { "swapweaponbutton", { { "RequestWeaponSwitch", {} } } },
        { "weaponslot1", {} },
    };
    ASSERT_TRUE(graph);
    IntrusivePtr<GameScreen> screen = StartOnTop();
    ASSERT_TRUE(screen && screen->IsLoaded());
    // The inventory case expects this unit's id as the argument of its operation.
    battle->selectedUnitId = kGameScreenOwnUnit;
    for (const Case& c : cases) {
        Calls calls;
        battle->SetEventProbe([&calls](const std::string& operation, const std::vector<int64_t>& arguments) {
            calls.emplace_back(operation, arguments);
        });
        Click(*screen, c.component);
        battle->SetEventProbe(nullptr);
        // The pointer over a button takes the cursor cell off the map.
        std::erase(calls, Calls::value_type("UpdatePathPreview", { 0 }));
        // The whole list is compared, so an additional operation fails the case too. For the first
        // weapon slot the list has to be empty.
        EXPECT_EQ(calls, c.expected) << c.component;
    }
}

TEST_F(GameScreenTest, TheMousePositionIsKeptFromTheScreenCentre)
{
    struct Case {
        int x;
        int y;
        Vector2 position;
    };
    ASSERT_TRUE(graph);
    IntrusivePtr<GameScreen> screen = StartOnTop();
    ASSERT_TRUE(screen && screen->IsLoaded());
    // Half the window is taken off each coordinate: (790, 590) becomes (390, 290) and (5, 12)
    // becomes (-395, -288). The vertical axis keeps pointing down.
    for (const Case& c : { Case { 400, 300, Vector2(0, 0) }, Case { 790, 590, Vector2(390, 290) },
             Case { 5, 12, Vector2(-395, -288) } }) {
        Frame(c.x, c.y);
        EXPECT_EQ(screen->mousePos, c.position) << c.x << " " << c.y;
    }
}

TEST_F(GameScreenTest, PointingAtTheSwitchButtonShowsTheSecondWeapon)
{
    ASSERT_TRUE(graph);
    IntrusivePtr<GameScreen> screen = StartOnTop();
    ASSERT_TRUE(screen && screen->IsLoaded());
    battle->selectedUnitId = kGameScreenOwnUnit;
    Hover(*screen, "swapweaponbutton");
    EXPECT_TRUE(screen->IsSecondWeaponShown());
    // Moves the mouse off the button. The second weapon is shown for as long as the pointer is on
    // it, with no click needed to put it back.
    Frame(0, 0);
    EXPECT_FALSE(screen->IsSecondWeaponShown());
}

TEST_F(GameScreenTest, TheEndButtonAsksBeforeTheTurnEnds)
{
    ASSERT_TRUE(graph);
    IntrusivePtr<GameScreen> screen = StartOnTop();
    ASSERT_TRUE(screen && screen->IsLoaded());
    // The end button is enabled during the own turn alone, so without this the click would do
    // nothing.
    screen->SetOwnTurn(true);
    Click(*screen, "endbutton");
    const IntrusivePtr<Screen> top = ScreenManager::Instance()->GetScreens().back();
    auto* popup = dynamic_cast<PopupScreen*>(top.Get());
    ASSERT_TRUE(popup);
    IntrusivePtr<GUIComponent> message = popup->GetComponent("messagetext");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->GetCaption(), LanguageResources::Instance()->GetText("Screen.Game.endturnpopup"));
    EXPECT_EQ(message->GetCaptionStyle().font, 1);
}

// The desktop's key, held for a frame, works as the button does.
TEST_F(GameScreenTest, TheEKeyAsksBeforeTheTurnEnds)
{
    ASSERT_TRUE(graph);
    IntrusivePtr<GameScreen> screen = StartOnTop();
    ASSERT_TRUE(screen && screen->IsLoaded());
    screen->SetOwnTurn(true);
    engine_events::PressNamedKey("E");
    Frame(0, 0);
    engine_events::ReleaseNamedKey("E");
    Frame(0, 0);
    // The mouse stays in the window's corner throughout, so the popup comes from the key and not
    // from the button.
    EXPECT_TRUE(dynamic_cast<PopupScreen*>(ScreenManager::Instance()->GetScreens().back().Get()));
}

// Whose tree a drawn node belongs to, by its topmost ancestor.
HierarchyNode* TreeRoot(HierarchyNode* node)
{
    // A node without a parent is its own root. The battle screen's announcements hang from such a
    // node, so they count as a tree apart from the screen's components.
    while (node->GetParent())
        node = node->GetParent();
    return node;
}

// The map with its objects, units and labels under every part of the battle screen, and the battle screen with its
// announcements, notices and counts under a popup opened over it.
TEST_F(GameScreenTest, TheMapDrawsUnderTheScreenAndAPopupOverTheWholeBattle)
{
    ASSERT_TRUE(graph);
    IntrusivePtr<GameScreen> screen = StartOnTop();
    ASSERT_TRUE(screen && screen->IsLoaded());
    screen->SetOwnTurn(true);
    MapView& view = *MapView::Instance();
    ASSERT_TRUE(view.GetRoot());
    // A floating label on the nearest cell of the map, drawn in front of everything else on its layer.
    auto label = MakeCounted<SceneNode>();
    // Placed before anything is rendered, on the last cell of both axes. If a map node could come
    // out over the screen, this would be the one.
    view.PlaceNode(CellPoint(view.GetWidth() - 1, view.GetHeight() - 1), label, 0, MapView::kLabelLayer);
    screen->ShowAnnouncement("Your turn.");
    screen->ShowBattleNotice("Your turn.", 0);
    const int32_t counts = GameScreen::GetCountsShown();
    PrepareTurnRow(*screen, kGameScreenOwnId, 15500);
    Advance(1001);
    // An announcement, a notice and a count are now up together, so the popup has something of
    // each kind to cover.
    screen->Execute();
    ASSERT_EQ(GameScreen::GetCountsShown(), counts + 1);
    Click(*screen, "endbutton");
    auto* popup = dynamic_cast<PopupScreen*>(ScreenManager::Instance()->GetScreens().back().Get());
    ASSERT_TRUE(popup);
    // Fills the render order that is read below, so it has to come after the popup is opened.
    RenderFrame(graph);

    HierarchyNode* mapRoot = view.GetRoot().Get();
    HierarchyNode* screenRoot = screen->GetRootComponent()->GetNode().Get();
    HierarchyNode* popupRoot = popup->GetRootComponent()->GetNode().Get();
    HierarchyNode* announcements = screen->announcementRoot.Get();
    // One entry for each visible node in the order of drawing, with the root of its tree and its
    // layer. An index into it is a place in the drawing order, and a higher one is painted later
    // and so on top.
    std::vector<std::pair<HierarchyNode*, int32_t>> drawn;
    int32_t mapObjects = 0;
    for (const IntrusivePtr<HierarchyNode>& node : graph->GetRenderOrder()) {
        auto* visual = dynamic_cast<VisualNode*>(node.Get());
        if (!visual || !visual->IsVisible())
            continue;
        drawn.emplace_back(TreeRoot(node.Get()), visual->GetLayer());
        // Rocks and bushes are recognised by the folder of their texture. The count shows that the
        // map really has objects, without which the comparison of the trees would prove little.
        if (drawn.back().first == view.GetRoot().Get() && visual->GetTextureName().find("/mapobject/") != std::string::npos)
            ++mapObjects;
    }
    EXPECT_GT(mapObjects, 0) << "no rock or bush on the map";
    // Places in the drawing order of a tree's first and last node; drawn.size() for a tree not drawn.
    auto first = [&drawn](HierarchyNode* root) {
        return static_cast<size_t>(std::find_if(drawn.begin(), drawn.end(), [root](const auto& entry) {
            return entry.first == root;
        }) - drawn.begin());
    };
    auto last = [&drawn](HierarchyNode* root) {
        auto found = std::find_if(drawn.rbegin(), drawn.rend(), [root](const auto& entry) { return entry.first == root; });
        // Turns a reverse iterator into a forward index. With five entries and the last match at
        // index 3, rend() - found is 4, and one less gives 3.
        return found == drawn.rend() ? drawn.size() : static_cast<size_t>(drawn.rend() - found - 1);
    };
    // A tree that was not drawn has the place drawn.size(), and the comparisons below would then
    // pass or fail for the wrong reason.
    for (HierarchyNode* root : { mapRoot, screenRoot, announcements, popupRoot })
        ASSERT_LT(first(root), drawn.size());
    // Comparing the last map node with the first one of the screen covers every pair of the two
    // trees at once.
    EXPECT_LT(last(mapRoot), first(screenRoot)) << "a map node over the battle screen";
    EXPECT_LT(last(mapRoot), first(announcements)) << "a map node over the announcements";
    // Everything of the battle, the notice and the count on top of the screen included, goes under the popup;
    // only the mouse's hints and cursor are over it.
    int32_t battleNodes = 0;
    for (size_t place = 0; place < drawn.size(); ++place) {
        // Leaves out the popup itself and whatever lies on the mouse's layers, which belong above
        // a popup.
        if (drawn[place].first == popupRoot || drawn[place].second >= GameMouse::kHintLayer)
            continue;
        ++battleNodes;
        EXPECT_LT(place, first(popupRoot)) << "a node on layer " << drawn[place].second << " over the popup";
    }
    // Guards against a loop that skipped every node and so checked nothing.
    EXPECT_GT(battleNodes, 0);
}

TEST_F(GameScreenTest, TheChatButtonOpensALineToTheWholeBattle)
{
    ASSERT_TRUE(graph);
    IntrusivePtr<GameScreen> screen = StartOnTop();
    ASSERT_TRUE(screen && screen->IsLoaded());
    // The flag and the text are set to what the click has to change: a line meant for the team and
    // words left from an earlier message.
    screen->sayToAll = false;
    screen->editBox->SetText("left over");
    Click(*screen, "chatbutton");
    EXPECT_TRUE(screen->toolbar.inputBox->IsOwnVisible());
    EXPECT_TRUE(screen->sayToAll);
    EXPECT_EQ(screen->toolbar.inputBox->GetCaption(), LanguageResources::Instance()->GetText("Screen.Game.saytoall"));
    EXPECT_EQ(screen->editBox->GetText(), "");
    EXPECT_EQ(screen->editBox->GetTextColor(), 0xFFFFFF22u);
    EXPECT_TRUE(screen->editBox->HasFocus());
}

TEST_F(GameScreenTest, TheOwnTurnEnablesTheEndButton)
{
    IntrusivePtr<GameScreen> screen = Start();
    ASSERT_TRUE(screen && screen->IsLoaded());
    // Enabled first and disabled after, so the way back is covered too. The cinema component
    // follows the opposite state.
    for (bool own : { true, false }) {
        screen->SetOwnTurn(own);
        EXPECT_EQ(screen->toolbar.endButton->IsOwnEnabled(), own);
        EXPECT_EQ(screen->toolbar.cinema->IsOwnEnabled(), !own);
    }
}

TEST_F(GameScreenTest, GoingAwayUnbindsTheChatOnlyFromItsOwnList)
{
    MessageManager& chat = client->messages;
    IntrusivePtr<GameScreen> screen = Start();
    ASSERT_TRUE(screen && screen->IsLoaded());
    // Held on its own, so that after the screen is gone it can be asked whether the screen killed
    // it.
    IntrusivePtr<SceneNode> root = screen->announcementRoot;
    battle->EndBattle();
    ScreenManager::Instance()->RemoveAll();
    Application::Instance()->GetTaskManager()->Update();
    screen = nullptr;
    EXPECT_FALSE(chat.GetView());
    EXPECT_FALSE(root->IsAlive());

    IntrusivePtr<GameScreen> second = Start();
    ASSERT_TRUE(second && second->IsLoaded());
    auto other = MakeCounted<GUIScreen>();
    ASSERT_TRUE(other->Load("/-gui/samples/chat.xml"));
    // Binds the chat to other widgets while the battle screen still exists. When that screen goes
    // it has to see that the view is no longer its own and leave the binding alone.
    chat.BindGui(other->GetObject<GUITab>("tabs"), other->GetObject<GUIEditBox>("view"),
        other->GetObject<GUIEditBox>("input"));
    battle->EndBattle();
    ScreenManager::Instance()->RemoveAll();
    Application::Instance()->GetTaskManager()->Update();
    second = nullptr;
    EXPECT_EQ(chat.GetView(), other->GetObject<GUIEditBox>("view"));
    // The chat belongs to the client and outlives this test, while the widgets end with it.
    chat.BindGui(nullptr, nullptr, nullptr);
}

TEST_F(GameScreenTest, MinimapPointsTurnIntoCellsRowAndColumnZeroIncluded)
{
    struct Case {
        int16_t width;
        int16_t height;
        // The minimap is turned, so moving straight to the right raises column and row together,
        // from (20, 20) to (22, 22) for 10 pixels. Moving straight up raises the column and lowers
        // the row.
        Vector2 offset;
        // Points outside the map are not cut to its borders: they give negative cells such as (-4,
        // -4), and the caller has to test the range.
        CellPoint cell;
    };
    // Offsets from the minimap's centre; a 40-cell side gives s = 0.4714.
    const Case cases[] = {
        { 40, 40, Vector2(0, 0), CellPoint(20, 20) },
        { 40, 40, Vector2(10, 0), CellPoint(22, 22) },
        { 40, 40, Vector2(-2, 0), CellPoint(19, 19) },
        { 40, 40, Vector2(-80, 0), CellPoint(0, 0) },
        { 40, 40, Vector2(0, -80), CellPoint(38, 0) },
        { 40, 40, Vector2(-100, 0), CellPoint(-4, -4) },
        { 40, 40, Vector2(-42.5f, 42.5f), CellPoint(0, 20) },
        { 40, 20, Vector2(0, 0), CellPoint(20, 10) },
        { 40, 20, Vector2(-40, -40), CellPoint(20, -9) },
    };
    IntrusivePtr<GameScreen> screen = Start();
    ASSERT_TRUE(screen);
    for (const Case& c : cases) {
        // The conversion reads the size from the controller's map, so swapping the map is enough
        // and the minimap need not be drawn again.
        battle->visualMap = MakeCounted<VisualMap>(MakeCounted<Map>(c.width, c.height));
        const Vector2 point(screen->minimapCentre.x + c.offset.x, screen->minimapCentre.y + c.offset.y);
        EXPECT_EQ(screen->MinimapPointToCell(point), c.cell) << c.width << " " << c.offset.x << " " << c.offset.y;
    }
    // Without a map there is no size to work with, and the answer is cell (0, 0), not a crash.
    battle->visualMap = nullptr;
    EXPECT_EQ(screen->MinimapPointToCell(Vector2(0, 0)), CellPoint(0, 0));
}

TEST_F(GameScreenTest, TheHudCornerTakesItsEdgesAndNothingBeyond)
{
    struct Case {
        Vector2 point;
        bool over;
    };
    IntrusivePtr<GameScreen> screen = StartOnTop();
    ASSERT_TRUE(screen && screen->IsLoaded());
    IntrusivePtr<GUIComponent> end = screen->GetComponent("endbutton");
    const Vector3 at = end->GetWorldPosition();
    // Set directly with no frame run afterwards, since a frame would replace it with the real
    // position of the mouse.
    screen->mousePos = Vector2(at.x, at.y);
    EXPECT_TRUE(screen->IsPointerOverHud());

    // The corner alone, with the components hidden.
    screen->GetRootComponent()->SetVisible(false);
    // On this screen the corner reaches from (-400, 300) to (-200, 200), 200 wide and 100 high.
    // Its edges belong to it, and the cases half a pixel beyond them do not.
    const float left = -ScreenWidth / 2;
    const float bottom = ScreenHeight / 2;
    // The last case repeats the end button's point, which counted above. With the components
    // hidden it no longer does, so it was the button that made it count.
    for (const Case& c : { Case { Vector2(left, bottom), true }, Case { Vector2(left + 200, bottom - 100), true },
             Case { Vector2(left + 200.5f, bottom - 50), false }, Case { Vector2(left + 100, bottom - 100.5f), false },
             Case { Vector2(at.x, at.y), false } }) {
        screen->mousePos = c.point;
        EXPECT_EQ(screen->IsPointerOverHud(), c.over) << c.point.x << " " << c.point.y;
    }
}

TEST_F(GameScreenTest, TheBattleKeysCountOnPressAndOnlyWithTheInputLineHidden)
{
    struct Case {
        std::vector<const char*> held;
        const char* key;
        Calls expected;
    };
    const Case cases[] = {
        // Selecting leaves the action mode.
        { {}, "1", { { "SelectUnit", { kInputOwnUnit, 0 } }, { "SetActionMode", { 0, 0 } } } },
        { {}, "2", {} },
        { {}, "Tab", { { "SelectUnit", { kInputOwnUnit, 1 } }, { "SetActionMode", { 0, 0 } } } },
        { { "Left Ctrl" }, "Tab", {} },
        { { "Left Shift" }, "Tab", {} },
        { {}, "I", { { "OpenUnitInventory", { kInputOwnUnit } } } },
        { {}, "Q", { { "RequestWeaponSwitch", {} } } },
        { {}, "F", { { "SetActionMode", { BattleController::kModePetCommand, 0 } } } },
    };
    IntrusivePtr<GameScreen> screen = StartOnTop();
    ASSERT_TRUE(screen && screen->IsLoaded());
    // The selection keys are tried with a unit that has hit points left.
    battle->unitManager->FindUnit(kInputOwnUnit)->status.hp = 40;
    for (const Case& c : cases) {
        // The keys change both values, for instance F leaves the pet command mode on, so each case
        // puts them back.
        battle->selectedUnitId = kInputOwnUnit;
        battle->actionMode = 0;
        const Calls calls = Record([&] {
            // Modifiers are pressed a frame earlier, so they are already held when the key
            // arrives. With Ctrl or Shift down, Tab must not select a unit.
            for (const char* modifier : c.held) {
                engine_events::PressNamedKey(modifier);
                Frame(kRestX, kRestY);
            }
            // Held over two frames, the key counts once.
            engine_events::PressNamedKey(c.key);
            Frame(kRestX, kRestY);
            Frame(kRestX, kRestY);
            engine_events::ReleaseNamedKey(c.key);
            Frame(kRestX, kRestY);
            for (const char* modifier : c.held) {
                engine_events::ReleaseNamedKey(modifier);
                Frame(kRestX, kRestY);
            }
        });
        Calls relevant;
        for (const auto& call : calls) {
            // The unit panel's refresh runs the tutorial checks.
            const bool tutorialCheck = call.first.rfind("UpdateTutorial", 0) == 0;
            // Path previews and tutorial checks come from the frames themselves, not from the key,
            // so they are dropped before the lists are compared.
            if (call.first != "UpdatePathPreview" && call.first != "DropPathPreview" && !tutorialCheck)
                relevant.push_back(call);
        }
        EXPECT_EQ(relevant, c.expected) << c.key;
    }

    // With the input line open the keys are the line's.
    screen->toolbar.inputBox->SetVisible(true);
    for (const char* key : { "1", "I", "Q", "F", "E" }) {
        // Compared without the filter used above: the mouse stays at the point where it already
        // was, so even a path preview would be unexpected.
        EXPECT_EQ(Record([&] { Tap(key); }), Calls()) << key;
        // E ends in a popup rather than in an operation, so the stack has to be looked at as well.
        EXPECT_EQ(ScreenManager::Instance()->GetScreens().back().Get(), screen.Get()) << key;
    }
}

TEST_F(GameScreenTest, ReturnOpensTheChatLineAndEAsksToEndTheTurn)
{
    IntrusivePtr<GameScreen> screen = StartOnTop();
    ASSERT_TRUE(screen && screen->IsLoaded());
    Tap("Return");
    EXPECT_TRUE(screen->toolbar.inputBox->IsOwnVisible());
    // Closed by hand, because an open line would take the E for itself and no question would come
    // up.
    screen->toolbar.inputBox->SetVisible(false);
    screen->SetOwnTurn(true);
    Tap("E");
    auto* popup = dynamic_cast<PopupScreen*>(ScreenManager::Instance()->GetScreens().back().Get());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->GetComponent("messagetext")->GetCaption(),
        LanguageResources::Instance()->GetText("Screen.Game.endturnpopup"));
}

TEST_F(GameScreenTest, TheGraveKeyTogglesTheChatAndClosesAnEmptyLineOnRelease)
{
    struct Case {
        std::string text;
        bool closes;
    };
    IntrusivePtr<GameScreen> screen = StartOnTop();
    ASSERT_TRUE(screen && screen->IsLoaded());
    screen->sayToAll = false;
    // Opening the chat is expected to clear the announcements, so there has to be one to clear.
    screen->ShowAnnouncement("old news");
    engine_events::PressNamedKey("`");
    Frame(kRestX, kRestY);
    // Nothing happens on the press. The panel opens on the release, unlike the battle keys, which
    // count on the press.
    EXPECT_FALSE(screen->chatRoot->IsOwnVisible());
    engine_events::ReleaseNamedKey("`");
    Frame(kRestX, kRestY);
    EXPECT_TRUE(screen->chatRoot->IsOwnVisible());
    EXPECT_TRUE(screen->toolbar.inputBox->IsOwnVisible());
    EXPECT_TRUE(screen->sayToAll);
    EXPECT_TRUE(screen->editBox->HasFocus());
    EXPECT_TRUE(screen->GetAnnouncements().empty());

    // The key's own character in either code page, or in upper case, counts as an empty line.
    for (const Case& c : { Case { "", true }, Case { "`", true }, Case { "\xB8", true }, Case { "\xA8", true },
             Case { "ab", false }, Case { "``", false } }) {
        // A closing case leaves both hidden, so they are shown again for each text.
        screen->chatRoot->SetVisible(true);
        screen->toolbar.inputBox->SetVisible(true);
        screen->editBox->SetText(c.text);
        Tap("`");
        EXPECT_EQ(screen->chatRoot->IsOwnVisible(), !c.closes) << c.text;
        EXPECT_EQ(screen->toolbar.inputBox->IsOwnVisible(), !c.closes) << c.text;
        // A line with real text stays open and keeps it, so the key cannot throw away a message
        // that is half written.
        EXPECT_EQ(screen->editBox->GetText(), c.closes ? "" : c.text) << c.text;
    }
}

TEST_F(GameScreenTest, ArrowsAndScreenEdgesScrollTheMapByTheCutVector)
{
    struct Case {
        const char* key;
        int x;
        int y;
        // Each unit of the step moves the target by 7. At x = 795 the mouse is 395 from the
        // centre, 19 past the edge, which gives 133. At 799 it is 23 past, which is cut to 20 and
        // gives 140. At 778 it is 2 past, and the map stays still.
        Vector2 moved;
    };
    // Arrows give 30, cut to 20; the edges lie at +-376 and +-282 of an 800 x 600 screen.
    const Case cases[] = {
        { "Left", kRestX, kRestY, Vector2(140, 0) },
        { "Down", kRestX, kRestY, Vector2(0, -140) },
        { nullptr, 795, kRestY, Vector2(-133, 0) },
        { nullptr, 799, kRestY, Vector2(-140, 0) },
        { nullptr, 778, kRestY, Vector2(0, 0) },
        { nullptr, kRestX, 598, Vector2(0, -112) },
    };
    IntrusivePtr<GameScreen> screen = StartOnTop();
    ASSERT_TRUE(screen && screen->IsLoaded());
    MapView& view = *MapView::Instance();
    // Starts from the middle of the map, so there is room to scroll in each direction.
    const Vector3 centre = view.CellToScreen(CellPoint(view.GetWidth() / 2, view.GetHeight() / 2), false);
    const Vector2 start(-centre.x, -centre.y);
    for (const Case& c : cases) {
        // A frame at rest first, so that the key or the edge of the case before has no more effect
        // when the start is set.
        Frame(kRestX, kRestY);
        view.SetScrollPosition(start);
        view.ScrollTo(start, false);
        if (c.key)
            engine_events::PressNamedKey(c.key);
        Frame(c.x, c.y);
        // Holds the premise of the case: over a component the mouse would not scroll the map, and
        // the case would fail for another reason.
        ASSERT_FALSE(screen->IsOverComponent(screen->mousePos)) << c.x << " " << c.y;
        // Read from the target, which the step sets, and not from the position of the view. The
        // sign is the opposite of the direction looked in, so Left gives a positive x.
        const Vector2 moved = view.GetScrollTarget() - start;
        EXPECT_NEAR(moved.x, c.moved.x, 0.01f) << (c.key ? c.key : "") << " " << c.x << " " << c.y;
        EXPECT_NEAR(moved.y, c.moved.y, 0.01f) << (c.key ? c.key : "") << " " << c.x << " " << c.y;
        if (c.key)
            engine_events::ReleaseNamedKey(c.key);
    }

    // An open chat line keeps the arrows for itself.
    screen->toolbar.inputBox->SetVisible(true);
    view.SetScrollPosition(start);
    view.ScrollTo(start, false);
    engine_events::PressNamedKey("Left");
    Frame(kRestX, kRestY);
    EXPECT_EQ(view.GetScrollTarget(), start);
    engine_events::ReleaseNamedKey("Left");
}

TEST_F(GameScreenTest, TheMinimapDragsTheViewOnlyWhileTheButtonIsHeld)
{
    IntrusivePtr<GameScreen> screen = StartOnTop();
    ASSERT_TRUE(screen && screen->IsLoaded());
    MapView& view = *MapView::Instance();
    const Vector3 corner = view.CellToScreen(CellPoint(0, 0), false);
    // Begins at the map's corner, so that a jump to the middle of the map cannot be taken for no
    // movement.
    const Vector2 start(-corner.x, -corner.y);
    view.SetScrollPosition(start);
    view.ScrollTo(start, false);
    // The minimap's centre on the window.
    const int x = static_cast<int>(screen->minimapCentre.x + ScreenWidth / 2);
    const int y = static_cast<int>(screen->minimapCentre.y + ScreenHeight / 2);
    Frame(x, y);
    // Hovering already records the cell under the mouse, but the view does not move until the
    // button is down.
    const CellPoint cell = screen->minimapCell;
    const CellPoint size = battle->GetMapSize();
    EXPECT_EQ(cell, CellPoint(size.x / 2, size.y / 2));
    EXPECT_EQ(view.GetScrollTarget(), start);
    // Over the minimap the pointer belongs to no cell of the map itself, so the cursor cell is
    // taken off.
    EXPECT_EQ(battle->cursorCell, CellPoint(-1, -1));

    engine_events::PressButton(1);
    Frame(x, y);
    const Vector3 point = view.CellToScreen(cell, false);
    EXPECT_EQ(view.GetScrollTarget(), Vector2(-point.x, -point.y));
    engine_events::ReleaseButton(1);
    Frame(x, y);
    view.ScrollTo(start, false);
    // The mouse moves by a pixel with the button up. If the drag had not ended with the release,
    // the target would follow it.
    Frame(x + 1, y);
    EXPECT_EQ(view.GetScrollTarget(), start);

    // Column 0 and row 0 of the map are on the minimap too.
    const Vector3 middle = view.CellToScreen(cell, false);
    for (bool column : { true, false }) {
        int edgeX = -1;
        int edgeY = -1;
        // Searches the top left 200 x 200 pixels, which surround the minimap's centre at (100,
        // 100), for the first point that falls on column 0 or row 0. Both loops stop as soon as
        // edgeX is set, and -1 after them means none was found.
        for (int px = 0; px < 200 && edgeX < 0; ++px) {
            for (int py = 0; py < 200 && edgeX < 0; ++py) {
                const CellPoint at = screen->MinimapPointToCell(Vector2(px - ScreenWidth / 2, py - ScreenHeight / 2));
                const bool onEdge = column ? at.x == 0 && at.y > 0 && at.y < size.y
                                           : at.y == 0 && at.x > 0 && at.x < size.x;
                if (onEdge) {
                    edgeX = px;
                    edgeY = py;
                }
            }
        }
        ASSERT_GE(edgeX, 0) << column;
        // Goes back to the middle of the map, so that the press has to move the view to reach the
        // edge.
        view.ScrollTo(Vector2(-middle.x, -middle.y), false);
        Frame(edgeX, edgeY);
        engine_events::PressButton(1);
        Frame(edgeX, edgeY);
        const Vector3 edge = view.CellToScreen(screen->minimapCell, false);
        EXPECT_EQ(column ? screen->minimapCell.x : screen->minimapCell.y, 0) << column;
        EXPECT_EQ(view.GetScrollTarget(), Vector2(-edge.x, -edge.y)) << column;
        engine_events::ReleaseButton(1);
        // Lets the screen see the release, so the second round does not begin in the middle of a
        // drag.
        Frame(edgeX, edgeY);
    }
}

TEST_F(GameScreenTest, ClicksOverTheMinimapTheHudCornerOrAComponentReachNoMapCell)
{
    struct Case {
        const char* where;
        int x;
        int y;
        bool acts;
    };
    IntrusivePtr<GameScreen> screen = StartOnTop();
    ASSERT_TRUE(screen && screen->IsLoaded());
    const Vector3 end = screen->GetComponent("endbutton")->GetWorldPosition();
    const Case cases[] = {
        { "map", kRestX, kRestY, true },
        { "minimap", static_cast<int>(screen->minimapCentre.x + ScreenWidth / 2),
            static_cast<int>(screen->minimapCentre.y + ScreenHeight / 2), false },
        { "corner", 20, 590, false },
        { "bottom bar", 450, 560, false },
        { "component", static_cast<int>(end.x + ScreenWidth / 2), static_cast<int>(end.y + ScreenHeight / 2), false },
    };
    // A left click in the pet command mode leaves the mode: the sign that the click reached the map.
    for (const Case& c : cases) {
        // Brings the mouse to the point before the mode is set and the recording starts, so the
        // recorded calls belong to the click.
        Frame(c.x, c.y, 2000);
        battle->actionMode = BattleController::kModePetCommand;
        const Calls calls = Record([&] {
            engine_events::PressButton(1);
            Frame(c.x, c.y);
            engine_events::ReleaseButton(1);
            Frame(c.x, c.y);
        });
        // Looks for this one call among the others, as a frame over the map may bring path
        // previews too.
        const bool acted
            = std::find(calls.begin(), calls.end(), Calls::value_type("SetActionMode", { 0, 0 })) != calls.end();
        EXPECT_EQ(acted, c.acts) << c.where;
        if (c.acts)
            EXPECT_EQ(battle->cursorCell, MapView::Instance()->ScreenToCell(screen->mousePos, true)) << c.where;
        else
            EXPECT_EQ(battle->cursorCell, CellPoint(-1, -1)) << c.where;
        // The label gives the cell under the mouse in all five cases, even where the cursor cell
        // is off the map, so it must not be fed from cursorCell.
        EXPECT_EQ(screen->debugLabel->GetCaption(),
            std::to_string(MapView::Instance()->ScreenToCell(screen->mousePos, true).x) + " | "
                + std::to_string(MapView::Instance()->ScreenToCell(screen->mousePos, true).y))
            << c.where;
    }
}

TEST_F(GameScreenTest, ThePlayerListFollowsTheTurnOrderWithMarksFlagsAndStates)
{
    constexpr int64_t kWatcherId = 702;
    constexpr int64_t kMateId = 703;
    // The clan mark in the own row comes from the player's clan id, and the list of clans is given
    // a clan with that id.
    client->allClans = MakeCounted<ClanTagBlock>();
    auto clan = MakeCounted<ClanTag>();
    clan->clanId = 5;
    client->allClans->Add(clan);
    // Type 2 is the one in which the flag counts are coloured. The test after this one has the
    // same count under type 1 and expects white.
    BattleStartSpec spec = TwoSides(2);
    // The rows are expected in the order of this list. The rival's nick holds markup on purpose:
    // it has to come out escaped, as text and not as an icon.
    spec.participants = { { kInputOwnId, kInputOwnNick, 1, 0, 0, 0 }, { kWatcherId, "Watcher", 3, 20, 3, 0 },
        { kInputRivalId, "Ri#{x}val", 2, 3, 0, 0 }, { kMateId, "Mate", 1, 5, 0, 0 } };
    battle->startMessage = BattleStartStream(spec);
    battle->StartBattle();
    IntrusivePtr<GameScreen> screen = battle->gameScreen;
    ASSERT_TRUE(screen && screen->toolbar.playerList);
    GameTurnManager& turns = *battle->turnManager;
    battle->unitManager->FindUnit(kInputOwnUnit)->status.hp = 40;
    battle->unitManager->FindUnit(kInputRivalUnit)->status.hp = 40;
    turns.FindPlayer(kInputOwnId)->player->clanId = 5;
    turns.FindPlayer(kInputOwnId)->player->level = 7;
    turns.FindPlayer(kInputOwnId)->byte1 = 4;
    // The three players have 1, 2 and 3 flags of 3, one for each colour: white, yellow and red.
    turns.FindPlayer(kInputOwnId)->flagCount = 1;
    turns.FindPlayer(kInputOwnId)->flagTarget = 3;
    turns.FindPlayer(kInputRivalId)->player->level = 9;
    turns.FindPlayer(kInputRivalId)->byte1 = 4;
    turns.FindPlayer(kInputRivalId)->flagCount = 2;
    turns.FindPlayer(kInputRivalId)->flagTarget = 3;
    turns.FindPlayer(kMateId)->value = 2;
    turns.FindPlayer(kMateId)->flagCount = 3;
    turns.FindPlayer(kMateId)->flagTarget = 3;
    // The own player and the mate are in team 1 and get the friend mark. The rival and the watcher
    // do not.
    battle->ownTeam = 1;
    battle->soloTeams = false;

    struct Case {
        // With no flags the watcher is left out of the list. With 0x08, 0x40 or 0x80 he has a row,
        // and the case with 0x80 also has the abort icon on the rival's row.
        uint16_t ownFlags;
        int64_t turnPlayer;
        // An index into the rows shown, not into the participants: the rival is row 1 while the
        // watcher is left out and row 2 when he is listed. The own row gets its colour prefix when
        // the own player has the turn.
        int32_t turnRow;
        std::vector<std::string> rows;
    };
    const std::string own
        = "#{friendunit}#{!0xFF00FF00}#{clan5} Hero [7] #{!0xFF2C95FE}#{teamcolor} #{flag}#{!0xFFFFFFFF} 1/3";
    // A watcher counts as alive; its colour index lies outside the table.
    const std::string watcher = "#{!0xFFFFFFFF} Watcher [1] #{!0xFFFE7474}#{teamcolor}";
    const std::string rival = "#{!0xFFFE7474} Ri##{<0}{x}val [9] #{!0xFFFFCC00}#{teamcolor} #{flag}#{!0xFFFFFF00} 2/3";
    // A mate without units keeps its team mark.
    const std::string mate
        = "(disconnected) #{friendunit}#{!0xBB000000} Mate [1] #{!0xFF2C95FE}#{teamcolor} #{flag}#{!0xFFFF2222} 3/3";
    const Case cases[] = {
        { 0, kInputRivalId, 1, { own + "#{btn_abort}", rival, mate } },
        { 0x08, kInputRivalId, 2, { own + "#{btn_abort}", watcher, rival, mate } },
        { 0x80, kInputOwnId, 0,
            { "#[!0x77FFFFFF]" + own + "#{btn_abort}", watcher, rival + "#{btn_abort}", mate } },
        { 0x40, kMateId, 3, { own + "#{btn_abort}", watcher, rival, mate } },
    };
    for (const Case& c : cases) {
        client->ownPlayer->flags = c.ownFlags;
        battle->turnPlayerId = c.turnPlayer;
        screen->UpdatePlayerList();
        EXPECT_EQ(screen->playerRows, c.rows) << c.ownFlags;
        EXPECT_EQ(screen->turnRow, c.turnRow) << c.ownFlags;
        ASSERT_EQ(screen->toolbar.playerList->GetCount(), static_cast<int32_t>(c.rows.size())) << c.ownFlags;
        // The widget is compared as well as playerRows, because the two are kept separately and
        // could drift apart.
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(screen->toolbar.playerList->GetLine(static_cast<int32_t>(i)), c.rows[i]) << c.ownFlags;
    }
    // The fixture replaces the player but not the list of clans, so the test puts back what it
    // changed in the client.
    client->ownPlayer->flags = 0;
    client->allClans = nullptr;
    // The rows' icons come with the data tree.
    for (const char* icon : { "friendunit", "teamcolor", "flag", "btn_abort" })
        EXPECT_TRUE(IconManager::Instance()->CreateIconNode(icon, 0xFFFFFFFF, 12, 0, 0, true)) << icon;
}

TEST_F(GameScreenTest, FlagCountsAreWhiteOutsideFlagBattlesAndSoloTeamsHaveNoTeamMark)
{
    IntrusivePtr<GameScreen> screen = Start(1);
    ASSERT_TRUE(screen);
    battle->unitManager->FindUnit(kInputRivalUnit)->status.hp = 40;
    battle->turnManager->FindPlayer(kInputRivalId)->flagCount = 3;
    battle->turnManager->FindPlayer(kInputRivalId)->flagTarget = 3;
    // The row loses its team colour icon, while the player's own name colour stays.
    battle->soloTeams = true;
    screen->UpdatePlayerList();
    ASSERT_EQ(screen->playerRows.size(), 2u);
    EXPECT_EQ(screen->playerRows[1], "#{!0xFFFE7474} Rival [1] #{flag}#{!0xFFFFFFFF} 3/3");
}

// The pieces of the unit's figure standing at the cell: one node per layer and the shadow.
std::vector<IntrusivePtr<SceneNode>> FigurePieces(GameUnit& unit, CellPoint cell)
{
    // The unit is placed on a cell before its figure is read, so the pieces belong to a unit that
    // stands on the map.
    unit.SetPosition(cell, 3);
    auto* figure = dynamic_cast<VisualUnit*>(unit.visual.Get());
    if (!figure)
        return {};
    const std::vector<IntrusivePtr<SceneNode>> looks = Children(*figure->GetFaceNode());
    // The face node is expected to hold one look, whose children are the pieces. With none or
    // several the result is empty, so the callers' checks on the number of pieces fail.
    return looks.size() == 1 ? Children(*looks.front()) : std::vector<IntrusivePtr<SceneNode>> {};
}

TEST_F(GameScreenTest, UnitsStandInTheirLooksAndAUnitWithoutOneInTheStartingTeamsDefaults)
{
    constexpr uint16_t kShortHair = 131;
    constexpr WornElement kRedHat { 3, 300 };
    BattleStartSpec spec = TwoSides();
    // The own player is marked as a man and the rival is left without the flag, so the two cases
    // cover both sets of defaults.
    spec.participants[0].flags = Player::kFlagMale;
    spec.units[0].face = SoldierLook(true, kShortHair, { kRedHat });
    // The rival's unit arrives with no element at all, its player a woman.
    battle->startMessage = BattleStartStream(spec);
    battle->StartBattle();
    ASSERT_TRUE(battle->unitManager);
    const struct {
        int64_t unitId;
        CellPoint cell;
        // The own unit was sent hair and a red hat but no body, so its body comes from the
        // defaults. For the rival all three names are defaults.
        std::vector<std::string> pieces;
    } cases[] = {
        { kGameScreenOwnUnit, { 10, 10 }, { "body_male", "hairstyle1_0", "hat_red" } },
        { kGameScreenRivalUnit, { 14, 10 }, { "body_female", "hair_female", "hat_female" } },
    };
    for (const auto& c : cases) {
        IntrusivePtr<GameUnit> unit = battle->unitManager->FindUnit(c.unitId);
        ASSERT_TRUE(unit);
        const std::vector<IntrusivePtr<SceneNode>> pieces = FigurePieces(*unit, c.cell);
        EXPECT_GT(pieces.size(), 12u) << c.unitId << ": a layer for every slot and the shadow";
        // A piece counts as drawn when its texture is the sheet of the named set. This tells which
        // sheet is used, not which picture on it. A set that cannot be loaded counts as not drawn.
        auto drawn = [&pieces](const std::string& name) {
            IntrusivePtr<PackedNodeSet> set
                = UnitFaceRepository::Instance()->GetNodes().GetSet("/-object/unitface/" + name + ".xml", 0);
            return set && std::ranges::any_of(pieces, [&set](const IntrusivePtr<SceneNode>& piece) {
                return piece->GetTexture() && piece->GetTexture()->GetDynamicTexture() == set->GetTexture();
            });
        };
        for (const std::string& expected : c.pieces)
            EXPECT_TRUE(drawn(expected)) << c.unitId << " wears no " << expected;
    }
    // The defaults belong to the figure alone. Writing them into the record would make a unit
    // without a look seem to have been sent with one.
    EXPECT_TRUE(battle->unitManager->FindUnit(kGameScreenRivalUnit)->unit->face.IsEmpty())
        << "the record keeps what the server sent";
}

TEST_F(GameScreenTest, AnOwnUnitWithoutALookWearsTheDefaultsInTheBattleOnly)
{
    // The battle's record of an own unit is the lobby's team record: the defaults stay out of it.
    battle->startMessage = BattleStartStream(TwoSides());
    battle->StartBattle();
    ASSERT_TRUE(battle->unitManager);
    IntrusivePtr<GameUnit> unit = battle->unitManager->FindUnit(kGameScreenOwnUnit);
    ASSERT_TRUE(unit);
    // Both have to be the very same object. With a copy, the check at the end would pass even if
    // the battle had filled in the defaults.
    ASSERT_EQ(client->units[0], unit->unit);
    EXPECT_GT(FigurePieces(*unit, { 10, 10 }).size(), 12u);
    battle->EndBattle();
    // The record has to outlive the battle, and its face has to be as empty as before, since the
    // client goes on using it.
    ASSERT_TRUE(client->units[0]);
    EXPECT_TRUE(client->units[0]->face.IsEmpty());
}

}
