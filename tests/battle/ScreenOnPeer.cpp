/*
 * Brings a test from a connected lobby into a running battle with a loaded screen, and takes it
 * down again. SetUp builds the scene and the session, then starts the battle from a message made
 * of the fixture's own ids. Tests move on through Frame, which ClickOn also uses, and call
 * ArrangeOwnTurn when they need units able to act.
 */
#include "ScreenOnPeer.h"

#include "core/task/Timer.h"
#include "gui/PopupLayoutPaths.h"
#include "platform/HGE.h"
#include "support/BattleStartWire.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/SceneGraphSetUp.h"

void ScreenOnPeer::SetUp()
{
    ASSERT_TRUE(StartSceneGraph(folder, m_width, m_height));
    UseDataPrototypes(folder);
    graph = StartGuiScene(folder, m_width, m_height);
    ASSERT_TRUE(graph);
    SetStartupPopupLayouts();
    ClickBlockedUntil = 0;
    Connect();
    EnterLobby();
    Advance(100000);
    client->ownPlayer->id = kOwnId;
    client->ownPlayer->SetNick("Hero");
    client->ownPlayer->unitIds = { kActor, kMate, 0 };
    client->units[0] = MakeCounted<::Unit>(kOwnId, kActor);
    client->units[1] = MakeCounted<::Unit>(kOwnId, kMate);
    while (MessageQueue::Instance()->Pop()) { }
    BattleStartSpec spec;
    spec.params.header.gametype = 1;
    spec.params.settingId = 3;
    spec.params.seed = 12345;
    spec.participants = { { kOwnId, "Hero", 1, 0, 0, 0 }, { kRivalId, "Rival", 2, 1, 0, 0 } };
    spec.units = { { kOwnId, kActor, 1 }, { kOwnId, kMate, 1 }, { kRivalId, kRivalUnit, 2 } };
    // Repeats the setting id 3 and the seed 12345 from above; change them together, as the check
    // is computed for that map.
    spec.mapCheck = GeneratedMapCheck(3, 12345, 0);
    battle->startMessage = BattleStartStream(spec);
    battle->StartBattle();
    ASSERT_TRUE(battle->gameScreen && battle->gameScreen->IsLoaded());
    // Its first run starts the screen, its input runs from the next frame on; the mouse in the middle, away from
    // the edges that scroll the map.
    Frame(m_width / 2, m_height / 2, 1000);
    Frame(m_width / 2, m_height / 2);
    // Set after the two opening frames, so texts requested during them are not in floated. The
    // static callback captures this fixture, which is why TearDown clears it.
    GameScreen::onFloatingTextRequested = [this](const Vector3& position, const std::string& text) {
        floated.emplace_back(text, position);
    };
}

// Needs the battle started by SetUp, since both units are looked up there and used without a null
// check. The mate's main points are left alone.
void ScreenOnPeer::ArrangeOwnTurn()
{
    // The data tree's level 1 has no hit points: the start left the units at 0.
    for (const IntrusivePtr<GameUnit>& unit : { Actor(), Mate() }) {
        unit->bonus.stats[2] = 40;
        unit->status.hp = 40;
    }
    Actor()->status.commonAp = 10;
    battle->turnPlayerId = kOwnId;
    battle->selectedUnitId = kActor;
    battle->wayPointWalker = nullptr;
}

void ScreenOnPeer::TearDown()
{
    GameScreen::onFloatingTextRequested = nullptr;
    // A probe set in a test body may refer to its locals, which are gone by now, so it goes before
    // EndBattle can report anything.
    battle->SetEventProbe(nullptr);
    battle->EndBattle();
    ScreenManager::Instance()->RemoveAll();
    Application::Instance()->GetTaskManager()->Update();
    client->ownPlayer = nullptr;
    client->clanData = nullptr;
    client->units[0] = nullptr;
    client->units[1] = nullptr;
}

void ScreenOnPeer::Frame(int x, int y, int64_t milliseconds)
{
    // The clock moves first, so the tasks of this frame already see the new time.
    Advance(milliseconds);
    RunTasksAt(graph->GetEngine(), x, y);
}

void ScreenOnPeer::ClickOn(const GUIComponent& component)
{
    ClickWithFrames(WindowPointOf(component, m_width, m_height), [this](WindowPoint at) { Frame(at.x, at.y); });
}

int64_t ScreenOnPeer::CoreNow()
{
    return Application::Instance()->GetTimer()->GetTime();
}
