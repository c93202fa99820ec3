#include "battle/control/BattleController.h"
#include "battle/view/ChangeStuffScreen.h"
#include "battle/view/GameFinishScreen.h"
#include "battle/view/HintScreen.h"
#include "battle/view/MapView.h"
#include "client/AutorizationClient.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "core/task/Timer.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIScreen.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "handlers/InstallHandlers.h"
#include "media/GameMouse.h"
#include "media/SceneGraph.h"
#include "model/world/GameContainer.h"
#include "platform/HGE.h"
#include "screens/lobby/LoginScreen.h"
#include "screens/lobby/MainMenuScreen.h"
#include "support/AccountWire.h"
#include "support/BattleRoad.h"
#include "support/BattleStartWire.h"
#include "support/DataItems.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/InProcessRoad.h"
#include "support/LobbyWire.h"
#include "support/LogCapture.h"
#include "support/LoginRoad.h"
#include "support/ManualClock.h"
#include "support/MapItemsWire.h"
#include "support/ProjectData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <bit>
#include <functional>
#include <string>

namespace {

using namespace LoginRoad;
using BattleRoad::kGameId;
using BattleRoad::kSeed;
using BattleRoad::kYard;

// The lobby's player has id 0.
BattleStartSpec TwoSides(int32_t mapCheck)
{
    return BattleRoad::TwoSides(0, kNick, mapCheck);
}

TEST(BattleRoad, TheBattleStartRunsTheBattleAndSigtermStillLogsOut)
{
    TempFolder data;
    UseDataPrototypes(data);
    const int32_t mapCheck = GeneratedMapCheck(kYard, kSeed, 0);
    ASSERT_NE(mapCheck, 0);

    ScriptedPeer auth;
    ScriptedPeer game;
    TempFolder home;
    ClientProcess client(home);
    ASSERT_NO_FATAL_FAILURE(EnterLobby(auth, game, client));

    ASSERT_TRUE(game.Send(Message(505, BattleStartWire(TwoSides(mapCheck)))));
    ASSERT_TRUE(client.WaitForLog("* Battle started")) << client.ReadLog();
    const std::string line = "GameID: " + std::to_string(kGameId) + ", seed: 12345, crc: "
        + std::to_string(static_cast<uint32_t>(mapCheck));
    ASSERT_TRUE(client.WaitForStorageText("game.txt", line)) << client.ReadStorageFile("game.txt");
    EXPECT_EQ(client.ReadLog().find("the battle is not started"), std::string::npos);

    ASSERT_NO_FATAL_FAILURE(QuitWithLogout(game, client));
}

TEST(BattleRoad, BothUnitsComeOntoTheMapAndAnOwnTurnWithoutActionPointsEndsByItself)
{
    constexpr int64_t kOwnId = 700;
    TempFolder data;
    UseDataPrototypes(data);
    ScriptedPeer auth;
    ScriptedPeer game;
    TempFolder home;
    ClientProcess client(home);
    ASSERT_NO_FATAL_FAILURE(EnterLobby(auth, game, client));
    Player own;
    own.id = kOwnId;
    own.SetNick(kNick);
    own.unitIds = { BattleRoad::kOwnUnit, 0, 0 };
    ASSERT_TRUE(game.Send(Message(105, Concat({ { 1 }, PlayerWire(own) }))));

    const int32_t mapCheck = GeneratedMapCheck(kYard, kSeed, 0);
    BattleStartSpec spec = TwoSides(mapCheck);
    spec.participants[0].playerId = kOwnId;
    spec.units[0].ownerId = kOwnId;
    ASSERT_TRUE(game.Send(Message(505, BattleStartWire(spec))));
    ASSERT_TRUE(client.WaitForLog("* Battle started")) << client.ReadLog();
    const size_t sent = game.GetMessages().size();
    ASSERT_TRUE(game.Send(Message(511, BattleRoad::UnitsOnMapWire())));
    // The own turn of 30 s with one minute of the battle left; the own unit has no action points.
    ASSERT_TRUE(game.Send(Message(512, BattleRoad::TurnWire(kOwnId, 30000, 60000))));
    ASSERT_TRUE(game.WaitForMessages(sent + 1, kWaitMs)) << client.ReadLog();
    const IntrusivePtr<DataGram>& endTurn = game.GetMessages()[sent];
    EXPECT_EQ(endTurn->type, 513);
    EXPECT_TRUE(!endTurn->body || endTurn->body->GetSize() == 0);

    const std::string battleLog = client.ReadStorageFile("game.txt");
    EXPECT_NE(battleLog.find("GameID: " + std::to_string(kGameId) + ", seed: 12345, crc: "
                  + std::to_string(static_cast<uint32_t>(mapCheck))),
        std::string::npos)
        << battleLog;
    EXPECT_EQ(battleLog.find("CRC error"), std::string::npos) << battleLog;
    const std::string log = client.ReadLog() + battleLog;
    EXPECT_EQ(log.find("unprocessed data"), std::string::npos) << log;
    EXPECT_EQ(log.find("Invalid unit face direction"), std::string::npos) << log;

    ASSERT_NO_FATAL_FAILURE(QuitWithLogout(game, client));
}

// The same road in this process, headless, so that the player's mouse and keys come as engine events: signed in
// through the login page against the scripted peers, then the battle with the own turn.
class BattleRoadPlay : public InProcessRoad {
protected:
    static constexpr int64_t kOwnId = 700;

    void TearDown() override
    {
        BattleController::Instance()->EndBattle();
        InProcessRoad::TearDown();
    }

    bool RunUntil(const std::function<bool()>& done)
    {
        return RunUntilAt(done, static_cast<float>(mouseX), static_cast<float>(mouseY));
    }

    void Step() { StepAt(static_cast<float>(mouseX), static_cast<float>(mouseY)); }

    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Step();
    }

    // The mouse over the middle of the map cell.
    void Hover(const CellPoint& cell)
    {
        const Vector3 point = MapView::Instance()->CellToScreen(cell, true);
        mouseX = static_cast<int>(point.x) + kWidth / 2;
        mouseY = static_cast<int>(point.y) + kHeight / 2;
        Steps(3);
    }

    // A click on the finish screen's panel brings its OK, whose click leads back to the lobby.
    void LeaveFinishScreen(const IntrusivePtr<GUIScreen>& results)
    {
        ClickOn(results->GetComponent("panel"));
        const IntrusivePtr<GUIComponent> ok = results->GetComponent("okbutton");
        ASSERT_TRUE(ok);
        ASSERT_TRUE(RunUntil([&] { return ok->IsVisible(); }));
        ClickOn(ok);
        ASSERT_TRUE(RunUntil([] { return Top("LocationScreen"); }));
    }

    // A click in the middle of the component.
    void ClickOn(const IntrusivePtr<GUIComponent>& component)
    {
        ASSERT_TRUE(component);
        const Vector3 at = component->GetWorldPosition();
        mouseX = static_cast<int>(std::lround(at.x)) + kWidth / 2;
        mouseY = static_cast<int>(std::lround(at.y)) + kHeight / 2;
        Step();
        Click();
    }

    void Click()
    {
        engine_events::PressButton(1);
        Step();
        engine_events::ReleaseButton(1);
        Step();
    }

    // The first message of the type the game peer received after the first ones.
    IntrusivePtr<DataGram> SentAfter(size_t first, uint16_t type) const
    {
        const auto& messages = game.GetMessages();
        for (size_t i = first; i < messages.size(); ++i) {
            if (messages[i]->type == type)
                return messages[i];
        }
        return nullptr;
    }

    // The body after the message's type.
    static Bytes Body(const IntrusivePtr<DataGram>& message)
    {
        Bytes body;
        if (!message || !message->body)
            return body;
        BaseFile& stream = *message->body;
        body.resize(static_cast<size_t>(stream.GetSize() - stream.GetPosition()));
        stream.Read(body.data(), static_cast<int32_t>(body.size()));
        return body;
    }

    // The hint of the key on top: its OK is clicked and it goes.
    void CloseHint(const std::string& key)
    {
        IntrusivePtr<HintScreen> hint;
        ASSERT_TRUE(RunUntil([&] {
            hint = IntrusivePtr<HintScreen>(dynamic_cast<HintScreen*>(ScreenManager::Instance()->Top().Get()));
            return hint && hint->GetText() == Text(key);
        })) << key;
        ASSERT_NO_FATAL_FAILURE(ClickOn(hint->GetComponent("okbutton")));
        ASSERT_TRUE(RunUntil([&] { return ScreenManager::Instance()->Top() != hint; })) << key;
    }

    // The tutorial's cell hint stands on the cell, now or within the frames to come.
    bool HintAt(const CellPoint& cell)
    {
        return RunUntil([&] { return MapView::Instance()->GetHintCell() == cell; });
    }

    // The mouse over the cell once the view has scrolled to it, and a click.
    void ClickCell(const CellPoint& cell)
    {
        MapView* view = MapView::Instance();
        const auto near = [&] {
            const Vector2 left = view->GetScrollTarget() - view->GetScrollPosition();
            return std::abs(left.x) <= MapView::kScrollMinDistance && std::abs(left.y) <= MapView::kScrollMinDistance;
        };
        ASSERT_TRUE(RunUntil(near));
        ASSERT_TRUE(view->IsCellOnScreen(cell)) << cell.x << ", " << cell.y;
        Hover(cell);
        ASSERT_EQ(BattleController::Instance()->cursorCell, cell);
        Click();
    }

    int mouseX { kWidth / 2 };
    int mouseY { kHeight / 2 };
};

TEST_F(BattleRoadPlay, ThePlayerSelectsWalksAndShootsWithMouseAndKeys)
{
    const IntrusivePtr<LogCapture> log = LogCapture::AttachToMainLog();
    using namespace LoginRoad;
    ASSERT_NO_FATAL_FAILURE(SignInToLobby(BattleRoad::OwnPlayerWire(kOwnId, kNick)));

    // The battle: both units on the map, the own unit armed with points to spend, then the own turn.
    BattleController& battle = *BattleController::Instance();
    const int32_t mapCheck = GeneratedMapCheck(BattleRoad::kYard, BattleRoad::kSeed, 0);
    BattleStartSpec spec = BattleRoad::TwoSides(kOwnId, kNick, mapCheck);
    for (BattleStartSpec::BattleUnit& unit : spec.units)
        unit.level = BattleRoad::kArmedLevel;
    ASSERT_TRUE(game.Send(Message(505, BattleStartWire(spec))));
    ASSERT_TRUE(RunUntil([&] { return battle.IsRunning() && battle.gameScreen && Top("GameScreen"); }));
    ASSERT_TRUE(game.Send(Message(511, BattleRoad::UnitsOnMapWire())));
    ASSERT_TRUE(game.Send(Message(518, BattleRoad::ArmedInventoryWire())));
    ASSERT_TRUE(game.Send(Message(507, BattleRoad::ActionPointsWire(BattleRoad::kOwnUnit, 20))));
    ASSERT_TRUE(game.Send(Message(512, BattleRoad::TurnWire(kOwnId, 60000, 600000))));
    ASSERT_TRUE(RunUntil([&] { return battle.turnPlayerId == kOwnId && !battle.HasQueuedDatagram(0); }));
    Steps(60);
    battle.selectedUnitId = 0;

    // Key 1 selects the own unit.
    engine_events::PressNamedKey("1");
    Step();
    engine_events::ReleaseNamedKey("1");
    Step();
    ASSERT_EQ(battle.selectedUnitId, BattleRoad::kOwnUnit);

    // A free cell beside the unit: the walk is previewed, and a click sends the route.
    CellPoint free { -1, -1 };
    for (const CellPoint& cell : { CellPoint(11, 13), CellPoint(12, 14), CellPoint(11, 14), CellPoint(13, 13) }) {
        if (battle.IsCellFree(cell)) {
            free = cell;
            break;
        }
    }
    ASSERT_NE(free.x, -1);
    GameMouse& cursor = *ScreenManager::Instance()->GetGameMouse();
    Hover(free);
    EXPECT_EQ(battle.cursorCell, free);
    EXPECT_TRUE(battle.pathNode && battle.pathInReach);
    size_t sent = game.GetMessages().size();
    Click();
    ASSERT_TRUE(RunUntil([&] { return SentAfter(sent, 509) != nullptr; }));
    // The unit, the route marker, one step and its cell.
    Wire route;
    route << BattleRoad::kOwnUnit << uint8_t { 255 } << uint8_t { 1 } << static_cast<uint8_t>(free.x)
          << static_cast<uint8_t>(free.y);
    EXPECT_EQ(Body(SentAfter(sent, 509)), route.Get());

    // The server moves the unit; the walk ends when it stands there.
    ASSERT_TRUE(game.Send(Message(511,
        MapItemsWire({ UnitRecord(BattleRoad::kOwnUnit, free, 1, 1),
            UnitRecord(BattleRoad::kRivalUnit, BattleRoad::kRivalCell, 5, 2) }))));
    ASSERT_TRUE(RunUntil([&] { return !battle.wayPointWalker; }));
    // The move locks the actions for a moment.
    ASSERT_TRUE(RunUntil([&] { return !battle.AreActionsLocked() && !battle.HasQueuedDatagram(0); }));
    Steps(20);

    // The enemy: the attack cursor, and a click sends the shot.
    Hover(BattleRoad::kRivalCell);
    EXPECT_EQ(battle.cursorCell, BattleRoad::kRivalCell);
    EXPECT_EQ(cursor.GetCursorId(), 15);
    sent = game.GetMessages().size();
    Click();
    ASSERT_TRUE(RunUntil([&] { return SentAfter(sent, 520) != nullptr; }));
    // The unit, the cell, the weapon's prototype and no aim flags.
    Wire shot;
    shot << BattleRoad::kOwnUnit << BattleRoad::kRivalCell.x << BattleRoad::kRivalCell.y << kRifleProto
         << uint8_t { 0 };
    EXPECT_EQ(Body(SentAfter(sent, 520)), shot.Get());

    // The server's answer: the own shot from the rifle with the stack's cartridges. The unit pays the rifle's
    // points and one shot's ammunition, and the replay holds the next message for the shot's 300 ms.
    const IntrusivePtr<GameUnit> own = battle.unitManager->FindUnit(BattleRoad::kOwnUnit);
    ASSERT_TRUE(own && own->container);
    const IntrusivePtr<Stuff> rifle = own->GetWeapon(1);
    const IntrusivePtr<Stuff> ammo = own->container->FindById(BattleRoad::kAmmoItem);
    ASSERT_TRUE(rifle && ammo);
    const int32_t points = own->status.commonAp - rifle->GetApCost(&own->bonus);
    const int32_t cartridges = ammo->count - rifle->GetAmmoPerShot();
    Wire result;
    result << BattleRoad::kOwnUnit << free.x << free.y << BattleRoad::kRivalCell.x << BattleRoad::kRivalCell.y
           << kRifleProto << uint8_t { 0 } << uint8_t { 0 } << uint8_t { 0 } << uint16_t { 0 } << uint8_t { 0 }
           << uint16_t { 0 } << BattleRoad::kAmmoItem;
    ASSERT_TRUE(game.Send(Message(510, result.Get())));
    ASSERT_TRUE(RunUntil([&] { return battle.lastShot.weaponProtoId == kRifleProto; }));
    // The next messages, queued at once: frames run far faster than the peer's bytes come in real time. The enemy
    // falls to 0 hit points by a hit, the map items follow, and the own unit is left without points.
    const IntrusivePtr<GameUnit> rival = battle.unitManager->FindUnit(BattleRoad::kRivalUnit);
    ASSERT_TRUE(rival);
    Wire damage;
    damage << BattleRoad::kRivalUnit << int16_t { 0 } << std::bit_cast<uint32_t>(1.0f) << uint8_t { 0 }
           << uint8_t { 0 } << std::bit_cast<uint32_t>(0.0f) << int16_t { 0 } << std::bit_cast<uint32_t>(0.0f)
           << int32_t { 0x2 } << uint8_t { 4 } << uint8_t { 0 };
    battle.QueueDatagram(ReceivedMessage(508, damage.Get()));
    battle.QueueDatagram(ReceivedMessage(511, MapItemsWire({ UnitRecord(BattleRoad::kOwnUnit, free, 1, 1) })));
    battle.QueueDatagram(ReceivedMessage(507, BattleRoad::ActionPointsWire(BattleRoad::kOwnUnit, 0)));
    sent = game.GetMessages().size();
    const int64_t shotAt = Application::Instance()->GetGameTimer()->GetTime();
    EXPECT_EQ(own->status.commonAp, points);
    EXPECT_EQ(ammo->count, cartridges);
    EXPECT_EQ(battle.GetHoldUntil(), shotAt + 300);
    const auto now = [] { return Application::Instance()->GetGameTimer()->GetTime(); };
    ASSERT_TRUE(RunUntil([&] { return !rival->IsInPlay(); }));
    const int64_t deathAt = now();
    EXPECT_GE(deathAt, shotAt + 300);
    EXPECT_LE(deathAt, shotAt + 300 + 2 * kFrameMs);
    // The kill holds the replay for the death's 100 ms.
    EXPECT_EQ(battle.GetHoldUntil(), deathAt + 100);
    const int64_t died = rival->deathTime;
    ASSERT_TRUE(RunUntil([&] { return !battle.HasQueuedDatagram(511); }));
    const int64_t itemsAt = now();
    EXPECT_GE(itemsAt, deathAt + 100);
    ASSERT_TRUE(RunUntil([&] { return own->status.commonAp == 0; }));
    EXPECT_GE(now(), itemsAt + 290);
    EXPECT_EQ(rival->deathTime, died);
    // Without points the own turn ends by itself.
    ASSERT_TRUE(RunUntil([&] { return SentAfter(sent, 513) != nullptr; }));
    EXPECT_TRUE(Body(SentAfter(sent, 513)).empty());

    // The result, and at once the lobby's entry: the finish screen holds the lobby back until its OK.
    ASSERT_TRUE(game.Send(Message(502, BattleRoad::WonResultWire(kNick))));
    ASSERT_TRUE(game.Send(Message(201, BattleRoad::LocationEntryWire())));
    ASSERT_TRUE(RunUntil([] { return Top("GameFinishScreen"); }));
    Steps(50);
    EXPECT_TRUE(GameClient::Instance()->IsIncomingPaused());
    EXPECT_TRUE(Top("GameFinishScreen"));
    const IntrusivePtr<GUIScreen> results = DynamicPtrCast<GUIScreen>(ScreenManager::Instance()->Top());
    ASSERT_TRUE(results);
    ASSERT_NO_FATAL_FAILURE(LeaveFinishScreen(results));
    EXPECT_EQ(log->TextsFromLevel(LogLevelWarning.value), "");

    // Shutting the client down logs out.
    GameClient::Instance()->Disconnect();
    ASSERT_TRUE(RunUntil([&] { return Received(game, 106); }));
}

// The first tutorial on its setting: three bare-handed recruits on their start cells, a door, a crate with a knife
// and two practice targets, each map item by its cell.
namespace tutorial {

constexpr uint16_t kSetting = 2;
constexpr std::array<int64_t, 3> kRecruits = { 9101, 9102, 9103 };
const std::array<CellPoint, 3> kStartCells = { CellPoint(4, 25), CellPoint(3, 26), CellPoint(5, 26) };
constexpr int64_t kDoor = 801;
const CellPoint kDoorCell { 14, 13 };
constexpr int64_t kCrate = 802;
const CellPoint kCrateCell { 17, 18 };
constexpr std::array<int64_t, 2> kTargets = { 803, 804 };
const std::array<CellPoint, 2> kTargetCells = { CellPoint(15, 3), CellPoint(24, 17) };
constexpr uint16_t kTargetHp = 30;
constexpr int64_t kKnifeItem = 601;
constexpr uint16_t kKnifeProto = 58901;
constexpr int8_t kOpen = 1;
constexpr int8_t kGone = -1;

Bytes PlayerWire(int64_t ownId, const std::string& nick)
{
    Player own;
    own.id = ownId;
    own.SetNick(nick);
    own.unitIds = { kRecruits[0], kRecruits[1], kRecruits[2] };
    // The player and the three units.
    constexpr uint8_t kPlayerAndUnits = 1 | 4 | 16 | 64;
    return Concat({ { kPlayerAndUnits }, ::PlayerWire(own), UnitWire(Unit(ownId, kRecruits[0])),
        UnitWire(Unit(ownId, kRecruits[1])), UnitWire(Unit(ownId, kRecruits[2])) });
}

// The recruits on the cells, with the other records after them.
Bytes RecruitsAt(const std::array<CellPoint, 3>& cells, std::vector<MapItemRecord> others = {})
{
    std::vector<MapItemRecord> records;
    for (size_t i = 0; i < kRecruits.size(); ++i)
        records.push_back(UnitRecord(kRecruits[i], cells[i], 1, 1));
    records.insert(records.end(), others.begin(), others.end());
    return MapItemsWire(records);
}

MapItemRecord Target(size_t index, int8_t state)
{
    MapItemRecord record = ObjectRecord(5, kTargets[index], kTargetCells[index], state);
    record.hitPoints = state == kGone ? 0 : kTargetHp;
    return record;
}

// The target's hit points gone (508).
Bytes TargetDestroyedWire(size_t index)
{
    Wire wire;
    wire << kTargets[index] << int16_t { 0 } << std::bit_cast<uint32_t>(1.0f) << uint8_t { 0 } << uint8_t { 0 }
         << std::bit_cast<uint32_t>(0.0f) << int16_t { 0 } << std::bit_cast<uint32_t>(0.0f) << int32_t { 0 }
         << uint8_t { 4 } << uint8_t { 0 };
    return wire.Get();
}

Bytes ContainerContent(const GameContainer& container)
{
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    container.Write(*stream);
    return Content(stream);
}

}

TEST_F(BattleRoadPlay, TheTutorialLeadsThePlayerFromTheFirstHintToTheEnd)
{
    using namespace tutorial;
    const IntrusivePtr<LogCapture> log = LogCapture::AttachToMainLog();
    ASSERT_NO_FATAL_FAILURE(SignInToLobby(tutorial::PlayerWire(kOwnId, kNick)));

    BattleController& battle = *BattleController::Instance();
    BattleStartSpec spec;
    spec.params.header.gameId = kGameId;
    spec.params.header.gametype = 0;
    spec.params.settingId = kSetting;
    spec.params.seed = kSeed;
    spec.participants = { { kOwnId, kNick, 1, 0, 0, 0 } };
    for (const int64_t recruit : kRecruits)
        spec.units.push_back({ kOwnId, recruit, 1, 0, 40, BattleRoad::kArmedLevel });
    spec.mapCheck = GeneratedMapCheck(kSetting, kSeed, 0);
    ASSERT_TRUE(game.Send(Message(505, BattleStartWire(spec))));
    ASSERT_TRUE(RunUntil([&] { return battle.IsRunning() && battle.gameScreen && Top("GameScreen"); }));
    ASSERT_TRUE(battle.script);
    // Every step of the guidance as it comes.
    std::vector<int32_t> steps;
    const auto stepTo = [&](int32_t step) {
        return RunUntil([&] {
            if (steps.empty() || steps.back() != battle.tutorialStep)
                steps.push_back(battle.tutorialStep);
            return battle.tutorialStep == step;
        });
    };

    ASSERT_TRUE(game.Send(Message(511,
        RecruitsAt(kStartCells,
            { ObjectRecord(1, kDoor, kDoorCell, 0), ObjectRecord(2, kCrate, kCrateCell, 1), Target(0, 1),
                Target(1, 1) }))));
    // Each recruit's empty bag, nothing in hand, and its points.
    for (const int64_t recruit : kRecruits) {
        Wire bag;
        bag << recruit << int64_t { 0 } << int64_t { 0 } << int64_t { 0 }
            << ContainerContent(GameContainer(recruit, 40));
        ASSERT_TRUE(game.Send(Message(518, bag.Get())));
        ASSERT_TRUE(game.Send(Message(507, BattleRoad::ActionPointsWire(recruit, 20))));
    }
    ASSERT_TRUE(game.Send(Message(512, BattleRoad::TurnWire(kOwnId, 600000, 6000000))));

    // The start hint; its OK points at the second recruit, whose selection explains the action points.
    ASSERT_NO_FATAL_FAILURE(CloseHint("tutorial1.about_playerlist"));
    ASSERT_TRUE(stepTo(1));
    EXPECT_TRUE(HintAt(kStartCells[1]));
    ASSERT_NO_FATAL_FAILURE(ClickCell(kStartCells[1]));
    ASSERT_EQ(battle.selectedUnitId, kRecruits[1]);
    ASSERT_TRUE(stepTo(2));
    ASSERT_NO_FATAL_FAILURE(CloseHint("tutorial1.about_ap"));
    // None is in the first zone yet, the selected recruit among them: the zone itself is shown.
    const CellPoint zone1 = battle.script->GetBoundObjectPosition("zone1");
    EXPECT_TRUE(HintAt(zone1));

    // The walk into the zone; the server brings all three there.
    const CellPoint walkTo { 8, 22 };
    size_t sent = game.GetMessages().size();
    ASSERT_NO_FATAL_FAILURE(ClickCell(walkTo));
    ASSERT_TRUE(RunUntil([&] { return SentAfter(sent, 509) != nullptr; }));
    // The selected recruit, the route marker, the steps and their cells, the last one the zone's.
    const Bytes route = Body(SentAfter(sent, 509));
    ASSERT_GE(route.size(), 12u);
    Wire walker;
    walker << kRecruits[1];
    EXPECT_EQ(Bytes(route.begin(), route.begin() + 8), walker.Get());
    EXPECT_EQ(route[8], 255);
    EXPECT_EQ(route.size(), 10u + 2 * route[9]);
    EXPECT_EQ(Bytes(route.end() - 2, route.end()),
        (Bytes { static_cast<uint8_t>(walkTo.x), static_cast<uint8_t>(walkTo.y) }));
    ASSERT_TRUE(game.Send(Message(511, RecruitsAt({ CellPoint(7, 21), walkTo, CellPoint(9, 23) }))));
    ASSERT_TRUE(stepTo(3));
    EXPECT_TRUE(HintAt(kDoorCell));
    ASSERT_TRUE(RunUntil([&] { return !battle.wayPointWalker && !battle.AreActionsLocked(); }));

    // The door, from the cell before it.
    const CellPoint byDoor { 14, 14 };
    ASSERT_TRUE(game.Send(Message(511, RecruitsAt({ CellPoint(7, 21), byDoor, CellPoint(9, 23) }))));
    ASSERT_TRUE(RunUntil([&] { return battle.unitManager->FindUnit(kRecruits[1])->GetPosition() == byDoor; }));
    sent = game.GetMessages().size();
    ASSERT_NO_FATAL_FAILURE(ClickCell(kDoorCell));
    ASSERT_TRUE(RunUntil([&] { return SentAfter(sent, 514) != nullptr; }));
    Wire door;
    door << kRecruits[1] << kDoorCell.x << kDoorCell.y;
    EXPECT_EQ(Body(SentAfter(sent, 514)), door.Get());
    ASSERT_TRUE(game.Send(Message(511, MapItemsWire({ ObjectRecord(1, kDoor, kDoorCell, kOpen) }))));
    const CellPoint zone2 = battle.script->GetBoundObjectPosition("zone2");
    ASSERT_TRUE(RunUntil([&] { return MapView::Instance()->GetHintCell() == zone2; }));

    // The walker brought beside a target by the server strikes it with the weapon; the server takes it away.
    const auto strike = [&](size_t target, const CellPoint& by, uint16_t weapon) {
        ASSERT_TRUE(game.Send(Message(511, RecruitsAt({ CellPoint(7, 21), by, CellPoint(9, 23) }))));
        ASSERT_TRUE(RunUntil([&] {
            return battle.unitManager->FindUnit(kRecruits[1])->GetPosition() == by && !battle.AreActionsLocked()
                && !battle.HasQueuedDatagram(0);
        }));
        Steps(20);
        const size_t before = game.GetMessages().size();
        ASSERT_NO_FATAL_FAILURE(ClickCell(kTargetCells[target]));
        ASSERT_TRUE(RunUntil([&] { return SentAfter(before, 520) != nullptr; }));
        Wire blow;
        blow << kRecruits[1] << kTargetCells[target].x << kTargetCells[target].y << weapon << uint8_t { 0 };
        EXPECT_EQ(Body(SentAfter(before, 520)), blow.Get());
        ASSERT_TRUE(game.Send(Message(508, TargetDestroyedWire(target))));
        ASSERT_TRUE(game.Send(Message(511, MapItemsWire({ Target(target, kGone) }))));
    };

    // Into the second zone, then beside the first target: a bare-handed blow.
    const CellPoint byTarget { 15, 4 };
    ASSERT_TRUE(game.Send(Message(511, RecruitsAt({ CellPoint(7, 21), CellPoint(14, 7), CellPoint(9, 23) }))));
    ASSERT_TRUE(stepTo(4));
    EXPECT_TRUE(HintAt(kTargetCells[0]));
    ASSERT_NO_FATAL_FAILURE(strike(0, byTarget, GameUnit::kFallbackWeaponProto));
    ASSERT_TRUE(stepTo(5));
    const CellPoint zone3 = battle.script->GetBoundObjectPosition("zone3");
    EXPECT_TRUE(HintAt(zone3));

    // By the crate: its hint, then the crate opened and its knife taken.
    const CellPoint byCrate { 17, 17 };
    ASSERT_TRUE(game.Send(Message(511, RecruitsAt({ CellPoint(7, 21), byCrate, CellPoint(9, 23) }))));
    ASSERT_NO_FATAL_FAILURE(CloseHint("tutorial1.container"));
    EXPECT_TRUE(RunUntil([] { return MapView::Instance()->GetTimer() == Application::Instance()->GetGameTimer(); }));
    ASSERT_TRUE(RunUntil([&] { return !battle.AreActionsLocked() && !battle.HasQueuedDatagram(0); }));
    sent = game.GetMessages().size();
    ASSERT_NO_FATAL_FAILURE(ClickCell(kCrateCell));
    ASSERT_TRUE(RunUntil([&] { return SentAfter(sent, 515) != nullptr; }));
    Wire open;
    open << kRecruits[1] << kCrate;
    EXPECT_EQ(Body(SentAfter(sent, 515)), open.Get());
    GameContainer crate(kCrate, 40);
    crate.AddStuff(MakeItem(kKnifeItem, kKnifeProto));
    Wire opened;
    opened << kRecruits[1] << kCrate << ContainerContent(crate);
    ASSERT_TRUE(game.Send(Message(517, opened.Get())));
    ASSERT_TRUE(RunUntil([] { return Top("ChangeStuffScreen"); }));
    const auto changeStuff = [] {
        return IntrusivePtr<ChangeStuffScreen>(dynamic_cast<ChangeStuffScreen*>(ScreenManager::Instance()->Top().Get()));
    };
    ASSERT_TRUE(changeStuff());
    Steps(30);
    sent = game.GetMessages().size();
    const auto cellOf = [&](int32_t side) { return changeStuff()->GetGrid(side)->GetCells().front(); };
    ASSERT_NO_FATAL_FAILURE(ClickOn(cellOf(1)));
    ASSERT_NO_FATAL_FAILURE(ClickOn(cellOf(0)));
    ASSERT_TRUE(changeStuff()->GetComponent("okbutton"));
    Steps(30);
    ASSERT_NO_FATAL_FAILURE(ClickOn(changeStuff()->GetComponent("okbutton")));
    ASSERT_TRUE(RunUntil([&] { return SentAfter(sent, 516) != nullptr; }));
    // The recruit's id, its container with the knife, the crate's without.
    const Bytes exchanged = Body(SentAfter(sent, 516));
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    stream->Write(exchanged.data(), static_cast<int32_t>(exchanged.size()));
    stream->Seek(0, BaseFile::kSeekBegin);
    int64_t exchanger = 0;
    *stream >> exchanger;
    EXPECT_EQ(exchanger, kRecruits[1]);
    GameContainer carried(0, 0);
    GameContainer emptied(0, 0);
    ASSERT_TRUE(carried.Read(*stream));
    ASSERT_TRUE(emptied.Read(*stream));
    EXPECT_TRUE(carried.FindById(kKnifeItem));
    EXPECT_FALSE(emptied.FindById(kKnifeItem));

    // The server arms the recruit: the equipment hint sends it against the second target.
    Wire armed;
    armed << kRecruits[1] << int64_t { 0 } << kKnifeItem << int64_t { 0 } << ContainerContent(carried);
    ASSERT_TRUE(game.Send(Message(518, armed.Get())));
    ASSERT_NO_FATAL_FAILURE(CloseHint("tutorial1.about_equip"));
    ASSERT_TRUE(stepTo(6));
    EXPECT_TRUE(HintAt(kTargetCells[1]));
    const CellPoint bySecond { 23, 17 };
    ASSERT_NO_FATAL_FAILURE(strike(1, bySecond, kKnifeProto));
    ASSERT_TRUE(RunUntil([&] { return battle.tutorialTime != 0; }));
    const int64_t lastStep = battle.tutorialTime;
    EXPECT_EQ(steps, (std::vector<int32_t> { 1, 2, 3, 4, 5, 6 }));

    // Two seconds later the end: its OK asks the server to finish the battle.
    sent = game.GetMessages().size();
    ASSERT_TRUE(RunUntil([] { return Top("HintScreen"); }));
    EXPECT_GE(Application::Instance()->GetTimer()->GetTime(), lastStep + 2000);
    ASSERT_NO_FATAL_FAILURE(CloseHint("tutorial1.finish"));
    ASSERT_TRUE(RunUntil([&] { return SentAfter(sent, 509) != nullptr; }));
    Wire finish;
    finish << kRecruits[0] << uint8_t { 255 } << uint8_t { 1 } << uint8_t { 255 } << uint8_t { 255 };
    EXPECT_EQ(Body(SentAfter(sent, 509)), finish.Get());

    // No experience from the tutorial; OK and the lobby's entry lead back to the location.
    ASSERT_TRUE(game.Send(Message(502, BattleRoad::ResultWire(kNick, 0))));
    ASSERT_TRUE(game.Send(Message(201, BattleRoad::LocationEntryWire())));
    ASSERT_TRUE(RunUntil([] { return Top("GameFinishScreen"); }));
    const IntrusivePtr<GUIScreen> results = DynamicPtrCast<GUIScreen>(ScreenManager::Instance()->Top());
    ASSERT_TRUE(results);
    const IntrusivePtr<GUIComponent> noExperience = results->GetComponent("noexpiriencemsg");
    ASSERT_TRUE(noExperience);
    ASSERT_TRUE(RunUntil([&] { return noExperience->IsVisible(); }));
    EXPECT_EQ(noExperience->GetCaption(), Text("Screen.GameFinish.NoExpTutorial"));
    ASSERT_NO_FATAL_FAILURE(LeaveFinishScreen(results));
    EXPECT_EQ(log->TextsFromLevel(LogLevelWarning.value), "");
}

// The road's lobby opens on the game list with its first-visit hint; a battle that starts while the hint is still
// open leaves nothing over the battle screen.
TEST_F(BattleRoadPlay, TheBattleStartTakesAwayTheLobbysHintLeftOpen)
{
    using namespace LoginRoad;
    ASSERT_NO_FATAL_FAILURE(EnterGameServer());
    ASSERT_TRUE(game.Send(Message(104, AccountUpdateWire(kNick, kAccountHash, 77, 3, 0))));
    Player own;
    own.id = kOwnId;
    own.SetNick(kNick);
    own.level = 3;
    own.shortValues[2] = 1;
    own.locationId = 1;
    own.unitIds = { BattleRoad::kOwnUnit, 0, 0 };
    ASSERT_TRUE(game.Send(Message(105, Concat({ { 1 }, PlayerWire(own) }))));
    ASSERT_TRUE(game.Send(Message(201, { 1, 0, 0, 0, 0 })));
    // The welcome is answered; the hint stays.
    ASSERT_TRUE(RunUntil([] {
        auto* popup = dynamic_cast<PopupScreen*>(ScreenManager::Instance()->Top().Get());
        if (popup && !popup->IsClosing())
            popup->OnYesClick(nullptr, 0, 0);
        return Top("HintScreen");
    }));
    Steps(50);

    const int32_t mapCheck = GeneratedMapCheck(BattleRoad::kYard, BattleRoad::kSeed, 0);
    ASSERT_TRUE(game.Send(Message(505, BattleStartWire(BattleRoad::TwoSides(kOwnId, kNick, mapCheck)))));
    BattleController& battle = *BattleController::Instance();
    ASSERT_TRUE(RunUntil([&] { return battle.IsRunning() && Top("GameScreen"); }));
    Steps(50);
    EXPECT_FALSE(ScreenManager::Instance()->FindByName("HintScreen"));
    EXPECT_TRUE(Top("GameScreen"));
}

}
