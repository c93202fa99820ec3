/*
 * Follows the battle controller through its life: made idle, started from a queued start message,
 * ended by call or by a termination signal. BattleControllerLife works with a manual clock and no
 * scene of its own; BattleOnScreen adds a scene graph, popup layouts and handlers, so that engine
 * events can be raised and answered in a frame. StartBattle puts the battle's exit hook in place
 * of the program's, and EndBattle brings back the saved hook and log and resets the battle's
 * record. The controller, application, log, map view and screen manager are shared singletons, so
 * the order of set-up matters.
 */
#include "battle/control/BattleController.h"
#include "battle/view/MapView.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "core/app/Application.h"
#include "core/log/GlobalLog.h"
#include "core/log/LogLine.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "handlers/InstallHandlers.h"
#include "media/SceneGraph.h"
#include "support/BattleStartWire.h"
#include "support/DataItems.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/ProjectData.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// A plain function serves as the hook and has no object to count in, so the count is static; the
// fixture sets it back to zero.
int s_programHookAsked = 0;

// The program's own exit hook, installed at start-up before the controller is made.
bool ProgramExitHook()
{
    ++s_programHookAsked;
    // True agrees to the exit, so a close request outside a battle goes through to the shut-down.
    return true;
}

// A battle of the session's own player alone, on the default map setting; the own player is made when missing.
IntrusivePtr<MemoryFile> LoneOwnBattle()
{
    // The nick on the wire as the server writes it.
    BaseFile::ShortStringLengths = true;
    GameClient* client = GameClient::Instance();
    if (!client->ownPlayer) {
        client->ownPlayer = MakeCounted<Player>();
        client->ownPlayer->id = 700;
    }
    BattleStartSpec spec;
    // The participant carries the own player's id, whether the player existed before or was just
    // made, so the controller finds itself in the battle.
    spec.participants = { { client->ownPlayer->id, "Hero" } };
    return BattleStartStream(spec);
}

// The body is empty but not null. The tests look at the type and the place in the queue, and the
// message is not handled here.
IntrusivePtr<DataGram> Queued(uint16_t type)
{
    auto message = MakeCounted<DataGram>(type);
    message->body = MakeCounted<MemoryFile>();
    return message;
}

// Compares by identity and looks at direct children alone, not at deeper descendants.
bool IsChildOf(const GUIComponent& parent, const IntrusivePtr<GUIComponent>& child)
{
    for (const IntrusivePtr<GUIComponent>& each : parent.GetChildren()) {
        if (each == child)
            return true;
    }
    return false;
}

// The member initialisers run before the constructor body, so the clock, the log capture and the
// program's log are in place before the controller is asked for.
class BattleControllerLife : public testing::Test {
protected:
    BattleControllerLife()
    {
        // Set before Instance() is called, because the controller remembers the hook it finds when
        // it is made.
        Application::Instance()->SetExitHook(&ProgramExitHook);
        s_programHookAsked = 0;
        battle = BattleController::Instance();
    }

    // Moving the clock is not enough: both timers take over the new time when they execute, and
    // the locks and holds are measured on them.
    void Advance(int64_t milliseconds)
    {
        clock.AdvanceMilliseconds(milliseconds);
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetGameTimer()->Execute();
    }

    static int64_t CoreNow() { return Application::Instance()->GetTimer()->GetTime(); }

    // Declared first, so it is made before the other members and destroyed after them.
    ManualClock clock;
    IntrusivePtr<LogCapture> capture { LogCapture::AttachToMainLog() };
    // Keeps the log that was current at the start, as the reference for whether EndBattle put the
    // right one back.
    IntrusivePtr<Log> programLog { GlobalLog::Instance()->GetLog() };
    BattleController* battle { nullptr };
};

TEST_F(BattleControllerLife, IsMadeIdleAndKeepsTheProgramsHookAndLog)
{
    EXPECT_EQ(battle->savedExitHook, &ProgramExitHook);
    EXPECT_EQ(battle->savedLog, programLog);
    EXPECT_FALSE(battle->IsRunning());
    // Cell (0, 0) is a real map cell, so no cell is written as (-1, -1).
    EXPECT_EQ(battle->cursorCell, CellPoint(-1, -1));
    EXPECT_EQ(battle->armedClanFeature, -1);
    EXPECT_EQ(battle->usedClanFeature, -1);
    EXPECT_EQ(battle->ownTeam, 0);
    EXPECT_EQ(battle->GetActionLockUntil(), 0);
    EXPECT_EQ(battle->GetInventoryLockUntil(), 0);
    EXPECT_EQ(battle->GetHoldUntil(), 0);
    EXPECT_EQ(battle->lastUnitRefresh, 0);
    EXPECT_EQ(battle->GetQueueSize(), 0u);
    EXPECT_FALSE(battle->startMessage);
    EXPECT_FALSE(battle->visualMap);
    EXPECT_EQ(battle->GetGameParams().settingId, 1);
    EXPECT_NE(battle->GetGameParams().seed, 0u);
    EXPECT_EQ(Application::Instance()->GetExitHook(), &ProgramExitHook) << "the battle's hook waits for a battle";
}

// Ending is allowed without a battle and can be repeated: the second call finds the hook, the log
// and the cursor cell just as the first left them.
TEST_F(BattleControllerLife, EndingAnIdleBattleChangesNothing)
{
    battle->EndBattle();
    battle->EndBattle();
    EXPECT_FALSE(battle->IsRunning());
    EXPECT_EQ(Application::Instance()->GetExitHook(), &ProgramExitHook);
    EXPECT_EQ(GlobalLog::Instance()->GetLog(), programLog);
    EXPECT_EQ(battle->cursorCell, CellPoint(-1, -1));
    EXPECT_EQ(s_programHookAsked, 0);
    EXPECT_FALSE(capture->ContainsAtLevel("", LogLevelWarning.value));
}

TEST_F(BattleControllerLife, ActivationLocksActionsAndStopsTheFlashingOutsideABattle)
{
    // Moves the time on from its starting point before the lock is measured.
    Advance(1000);
    GameClient* client = GameClient::Instance();
    client->SetFlashWindow(true);
    Application* application = Application::Instance();
    // The flashing has to survive the loss of focus; it stops when the window becomes active
    // again.
    application->SetActive(false);
    EXPECT_FALSE(battle->AreActionsLocked()) << "losing the focus locks nothing";
    EXPECT_NE(client->flashTime, 0);

    application->SetActive(true);
    EXPECT_FALSE(battle->IsRunning());
    // The lock runs for 500 ms from the activation and its end is exclusive: actions are still
    // locked after 499 ms and free after 500.
    EXPECT_EQ(battle->GetActionLockUntil(), CoreNow() + 500);
    EXPECT_EQ(client->flashTime, 0);
    Advance(499);
    EXPECT_TRUE(battle->AreActionsLocked());
    Advance(1);
    EXPECT_FALSE(battle->AreActionsLocked());
}

TEST_F(BattleControllerLife, LogLinesGoToTheBattlesLogUntilTheBattleEnds)
{
    auto battleLog = MakeCounted<Log>();
    auto battleCapture = MakeCounted<LogCapture>();
    battleLog->AddTarget(battleCapture);
    // No battle was started in this test, so EndBattle must restore the saved log whether or not
    // one is running.
    GlobalLog::Instance()->SetLog(battleLog);
    LogLine(LogLevelInfo) << "during the battle";
    battle->EndBattle();
    LogLine(LogLevelInfo) << "after the battle";

    EXPECT_EQ(GlobalLog::Instance()->GetLog(), programLog);
    EXPECT_TRUE(battleCapture->Contains("during the battle"));
    EXPECT_FALSE(battleCapture->Contains("after the battle"));
    EXPECT_FALSE(capture->Contains("during the battle"));
    EXPECT_TRUE(capture->Contains("after the battle"));
}

TEST_F(BattleControllerLife, ANullLogLeavesTheCurrentOne)
{
    // A null log is refused with a warning in the log that stays current, so there is a log to
    // write to afterwards.
    GlobalLog::Instance()->SetLog(nullptr);
    EXPECT_EQ(GlobalLog::Instance()->GetLog(), programLog);
    EXPECT_TRUE(capture->ContainsAtLevel("GlobalLog: no log given", LogLevelWarning.value));
}

// Every field of a running battle set, then the battle ended.
TEST_F(BattleControllerLife, EndingABattleResetsTheRecordAndKeepsTheQueue)
{
    // The locks and the hold set below are end times counted from now, and zero means none. The
    // advanced clock keeps them clearly apart from the reset value.
    Advance(5000);
    // A screen whose root serves as parent for the exchange buttons, so that their removal can be
    // seen from the parent's side too.
    auto exchangeParent = MakeCounted<GUIScreen>();
    GUIComponent& parent = *exchangeParent->GetRootComponent();
    // Kept so that the old root and the node placed under it can still be asked for their state
    // after the map view has dropped them.
    auto oldRoot = MapView::Instance()->GetRoot();
    auto mapChild = MakeCounted<SceneNode>();
    MapView::Instance()->PlaceNode(CellPoint(1, 1), mapChild, false, 4);

    TempFolder folder;
    // The start of the battle reads item prototypes, so they are provided before the start message
    // is applied.
    UseDataPrototypes(folder);
    battle->startMessage = LoneOwnBattle();
    battle->StartBattle();
    ASSERT_TRUE(battle->IsRunning());
    ASSERT_TRUE(battle->gameScreen);
    EXPECT_NE(Application::Instance()->GetExitHook(), &ProgramExitHook);
    // Two types in a known order: afterwards both must still be queued, with 519 as the oldest.
    battle->QueueDatagram(Queued(519));
    battle->QueueDatagram(Queued(508));
    GlobalLog::Instance()->SetLog(MakeCounted<Log>());

    // A variable outside the controller, which EndBattle resets along with the controller's own
    // fields.
    equipHintShown = true;
    battle->tutorialStep = 4;
    battle->SetWeaponSwitchCharged(true);
    battle->minimapChanged = true;
    battle->tutorialTime = 4000;
    battle->spectator = true;
    battle->soloTeams = true;
    battle->clanFeaturesEnabled = true;
    battle->battleStartTime = 1000;
    battle->startAppliedTime = 2000;
    battle->pathInReach = true;
    battle->LockActions(1000);
    battle->viewZoneShown = true;
    battle->LockInventory(1000);
    battle->expectedMapCheck = 77;
    battle->leaveOfferPending = true;
    battle->hotItemIds = { 11, 12 };
    battle->petCommandCount = 3;
    // Slot 1 stays empty between two used ones, so the clean-up has to pass over a null button and
    // still reach the next.
    battle->exchangeButtons[0] = GUIComponent::ConstructChild(parent, nullptr, 0);
    battle->exchangeButtons[2] = GUIComponent::ConstructChild(parent, nullptr, 0);
    // The extra references keep the buttons alive, so that their parent and their reference count
    // can be read after the end.
    const IntrusivePtr<GUIComponent> firstButton = battle->exchangeButtons[0];
    const IntrusivePtr<GUIComponent> thirdButton = battle->exchangeButtons[2];
    battle->ownTeam = 2;
    battle->dangerZoneMargin = 3;
    battle->HoldReplay(500);
    battle->selectedUnitId = 801;
    battle->turnPlayerId = 700;
    // From here on empty managers take the place of those from the battle's start. The passability
    // matrix comes first because the route manager below is built on it.
    battle->passability = MakeCounted<Matrix<int32_t>>(4, 4);
    battle->dynamicObjects = MakeCounted<MapDynamicObjectManager>(uint8_t { 1 }, MakeCounted<Map>(4, 4));
    battle->unitManager = MakeCounted<GameUnitManager>(GameUnitManager::UnitList {});
    battle->turnManager = MakeCounted<GameTurnManager>();
    battle->trapManager = MakeCounted<TrapManager>();
    battle->clanData = MakeCounted<ClanDataStorage>();
    battle->birdManager = MakeCounted<BirdManager>();
    battle->petManager = MakeCounted<VisualPetManager>();
    battle->markManager = MakeCounted<MarkManager>();
    battle->ambientSound = MakeCounted<SoundSurround>(nullptr);
    battle->script = MakeCounted<GameScript>();
    // Held by the test as well, since being killed and being released are two things and both are
    // expected of these four.
    const IntrusivePtr<SceneNode> killed[] = { MakeCounted<SceneNode>(), MakeCounted<SceneNode>(),
        MakeCounted<SceneNode>(), MakeCounted<SceneNode>() };
    battle->apCostNode = killed[0];
    battle->zoneNode = killed[1];
    battle->shotZoneNode = killed[2];
    battle->viewZoneNode = killed[3];
    battle->viewZones = { ViewZone { CellPoint(1, 1), CellPoint(2, 2), 3 } };

    // Kept until the next battle start replaces them.
    battle->visualMap = MakeCounted<VisualMap>();
    battle->visibility = MakeCounted<Matrix<int32_t>>(4, 4);
    battle->wayPointWalker = MakeCounted<UnitWayPointManager>();
    battle->routeManager = MakeCounted<RouteManager>(battle->passability, CellPoint(0, 0));
    battle->containerHintNodes = { MakeCounted<SceneNode>() };
    battle->enemyHintNodes = { MakeCounted<SceneNode>() };
    battle->selectionNode = MakeCounted<SceneNode>();
    battle->pathNode = MakeCounted<SceneNode>();
    battle->damagedCellsNode = MakeCounted<SceneNode>();
    battle->minimapNode = MakeCounted<SceneNode>();
    battle->minimapUnitsNode = MakeCounted<SceneNode>();
    // Remembered to prove that the very same objects are still there afterwards, not new ones in
    // their place.
    const IntrusivePtr<VisualMap> visualMap = battle->visualMap;
    const IntrusivePtr<SceneNode> selection = battle->selectionNode;

    battle->EndBattle();

    EXPECT_FALSE(equipHintShown);
    EXPECT_EQ(battle->tutorialStep, 0);
    EXPECT_FALSE(battle->IsWeaponSwitchCharged());
    EXPECT_FALSE(battle->minimapChanged);
    EXPECT_EQ(battle->tutorialTime, 0);
    EXPECT_FALSE(battle->spectator);
    EXPECT_FALSE(battle->clanFeaturesEnabled);
    EXPECT_EQ(battle->battleStartTime, 0);
    EXPECT_EQ(battle->startAppliedTime, 0);
    EXPECT_EQ(Application::Instance()->GetExitHook(), &ProgramExitHook);
    EXPECT_FALSE(battle->pathInReach);
    EXPECT_EQ(battle->GetActionLockUntil(), 0);
    EXPECT_FALSE(battle->viewZoneShown);
    EXPECT_EQ(battle->GetInventoryLockUntil(), 0);
    EXPECT_EQ(battle->expectedMapCheck, 0);
    EXPECT_FALSE(battle->leaveOfferPending);
    EXPECT_TRUE(battle->hotItemIds.empty());
    EXPECT_EQ(battle->petCommandCount, 0);
    EXPECT_EQ(GlobalLog::Instance()->GetLog(), programLog);
    for (const IntrusivePtr<GUIComponent>& button : battle->exchangeButtons)
        EXPECT_FALSE(button);
    EXPECT_FALSE(IsChildOf(parent, firstButton));
    EXPECT_FALSE(IsChildOf(parent, thirdButton));
    // One reference is left, the local one, so neither the parent nor the controller holds the
    // button any more.
    EXPECT_EQ(firstButton->GetRefCount(), 1) << "the controller's reference is dropped";
    EXPECT_EQ(battle->ownTeam, 0);
    EXPECT_EQ(battle->dangerZoneMargin, 0);
    EXPECT_EQ(battle->GetHoldUntil(), 0);
    EXPECT_FALSE(battle->IsRunning());
    EXPECT_EQ(battle->selectedUnitId, 0);
    EXPECT_EQ(battle->turnPlayerId, 0);
    EXPECT_FALSE(battle->passability);
    EXPECT_FALSE(battle->gameScreen);
    EXPECT_FALSE(battle->dynamicObjects);
    EXPECT_FALSE(battle->unitManager);
    EXPECT_FALSE(battle->turnManager);
    EXPECT_FALSE(battle->trapManager);
    EXPECT_FALSE(battle->clanData);
    EXPECT_FALSE(battle->birdManager);
    EXPECT_FALSE(battle->petManager);
    EXPECT_FALSE(battle->markManager);
    EXPECT_FALSE(battle->ambientSound);
    EXPECT_FALSE(battle->script);
    // Dead, and held by the test alone: the controller has killed each node before letting go of
    // it.
    for (const IntrusivePtr<SceneNode>& node : killed) {
        EXPECT_FALSE(node->IsAlive());
        EXPECT_EQ(node->GetRefCount(), 1);
    }
    EXPECT_FALSE(battle->apCostNode || battle->zoneNode || battle->shotZoneNode || battle->viewZoneNode);
    // Clearing gives the map view a new root; the old one dies together with the nodes placed
    // under it.
    EXPECT_NE(MapView::Instance()->GetRoot(), oldRoot) << "the map view is cleared";
    EXPECT_FALSE(oldRoot->IsAlive());
    EXPECT_FALSE(mapChild->IsAlive());
    EXPECT_TRUE(battle->viewZones.empty());

    // Messages can arrive for the next battle before this one is closed, so the queue outlives the
    // reset.
    EXPECT_EQ(battle->GetQueueSize(), 2u);
    EXPECT_EQ(battle->GetOldestQueued()->type, 519);
    EXPECT_EQ(battle->visualMap, visualMap);
    EXPECT_TRUE(battle->visibility);
    EXPECT_TRUE(battle->wayPointWalker);
    EXPECT_TRUE(battle->routeManager);
    EXPECT_EQ(battle->containerHintNodes.size(), 1u);
    EXPECT_EQ(battle->enemyHintNodes.size(), 1u);
    EXPECT_EQ(battle->selectionNode, selection);
    // Unlike the four killed nodes, the selection marker stays alive as well as referenced.
    EXPECT_TRUE(selection->IsAlive());
    EXPECT_TRUE(battle->pathNode && battle->damagedCellsNode && battle->minimapNode && battle->minimapUnitsNode);
}

// A battle on screen, with the popup layouts and the battle's own exit hook in force.
class BattleOnScreen : public BattleControllerLife {
protected:
    // The base constructor has already made the controller. The scene, the screen hooks, the
    // layouts and the handlers follow, and the battle starts last, because it builds its screen on
    // them. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_EQ(LinkProjectData(), "");
        graph = StartGuiScene(storage, 400, 300);
        ASSERT_TRUE(graph);
        ScreenManager::InstallSceneGraphHooks(*graph);
        SetStartupPopupLayouts();
        InstallHandlers();
        battle->startMessage = LoneOwnBattle();
        battle->StartBattle();
        ASSERT_TRUE(battle->IsRunning());
    }

    // Events raised by a test take effect during a frame, so a frame follows before the outcome is
    // checked. The assertion leaves this helper alone; the calling test goes on.
    void Frame() { ASSERT_TRUE(RunOneFrame(graph->GetEngine(), [] { })); }

    // Returns counted references, so a popup from an earlier call still exists after it was closed
    // and can be compared with a newer one.
    static std::vector<IntrusivePtr<PopupScreen>> Popups()
    {
        std::vector<IntrusivePtr<PopupScreen>> popups;
        for (const IntrusivePtr<Screen>& screen : ScreenManager::Instance()->GetScreens()) {
            if (auto* popup = dynamic_cast<PopupScreen*>(screen.Get()))
                popups.emplace_back(popup);
        }
        return popups;
    }

    TempFolder storage;
    // Not owned: the pointer comes from StartGuiScene and is just used here.
    SceneGraph* graph { nullptr };
};

TEST_F(BattleOnScreen, ClosingTheWindowAsksToQuitAndDoesNotExit)
{
    engine_events::RequestClose();
    Frame();
    // During a battle its own hook answers the close request, so the program's hook is not asked
    // and the core keeps running.
    EXPECT_EQ(s_programHookAsked, 0);
    EXPECT_FALSE(capture->Contains("* Core shutdown"));
    EXPECT_TRUE(battle->IsRunning());
    std::vector<IntrusivePtr<PopupScreen>> popups = Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(ScreenManager::Instance()->Top(), popups[0]);
    EXPECT_EQ(popups[0]->name, ScreenNames[kPopupScreen]);
    IntrusivePtr<GUIComponent> message = popups[0]->GetRootComponent()->FindChild("messagetext", true);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->GetCaption(), Text("Screen.Game.quitpopup"));

    // A second close replaces the popup instead of stacking another.
    engine_events::RequestClose();
    Frame();
    ASSERT_EQ(Popups().size(), 1u);
    // The first popup is still held by the local vector, so the new one cannot have its address
    // and a different pointer means a different popup.
    EXPECT_NE(Popups()[0], popups[0]);

    // Hands the close request back to the program's hook; the same event now shuts the program
    // down.
    battle->EndBattle();
    EXPECT_EQ(Application::Instance()->GetExitHook(), &ProgramExitHook);
    engine_events::RequestClose();
    Frame();
    EXPECT_EQ(s_programHookAsked, 2) << "after the battle the program's hook answers, and again at the shut-down";
    EXPECT_TRUE(capture->Contains("* Core shutdown"));
}

TEST_F(BattleOnScreen, ATerminationSignalEndsTheBattleAndTheProgram)
{
    auto battleLog = MakeCounted<Log>();
    // A log of the battle's own is current when the signal comes, so the shut-down lines reach the
    // capture only if the battle is ended and the log restored before they are written.
    GlobalLog::Instance()->SetLog(battleLog);
    engine_events::SignalTermination();
    Frame();
    EXPECT_TRUE(Application::Instance()->IsTerminating());
    EXPECT_FALSE(battle->IsRunning());
    EXPECT_EQ(GlobalLog::Instance()->GetLog(), programLog);
    EXPECT_EQ(Application::Instance()->GetExitHook(), &ProgramExitHook);
    // The same count as for a window closed after the battle, and no popup: a termination signal
    // is not put to the player as a question.
    EXPECT_EQ(s_programHookAsked, 2);
    EXPECT_TRUE(capture->Contains("* Core shutdown")) << "the shut-down's lines reach the program's log";
    EXPECT_TRUE(Popups().empty());
    EXPECT_EQ(Application::Instance()->GetExitCode(), 0);
}

// The limit lies between layers 90 and 91: a node on 90 goes with the battle, one on 91 stays.
// Both are registered straight with the graph, outside the map view's root, so clearing the map
// view does not account for the kill.
TEST_F(BattleOnScreen, BattleVisualsBelowTheScreensLayersAreKilledAtTheEnd)
{
    auto low = MakeCounted<SceneNode>();
    low->SetLayer(90, false);
    auto high = MakeCounted<SceneNode>();
    high->SetLayer(91, false);
    graph->RegisterNode(low, 1, 1);
    graph->RegisterNode(high, 1, 1);
    Advance(100);
    Frame();
    battle->EndBattle();
    EXPECT_FALSE(low->IsAlive());
    EXPECT_TRUE(high->IsAlive());
}

}
