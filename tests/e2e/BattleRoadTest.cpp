#include "battle/control/BattleController.h"
#include "battle/view/MapView.h"
#include "client/AutorizationClient.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "core/task/Timer.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIScreen.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/ScreenManager.h"
#include "handlers/InstallHandlers.h"
#include "media/GameMouse.h"
#include "media/SceneGraph.h"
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
    ClickOn(results->GetComponent("panel"));
    const IntrusivePtr<GUIComponent> ok = results->GetComponent("okbutton");
    ASSERT_TRUE(ok);
    ASSERT_TRUE(RunUntil([&] { return ok->IsVisible(); }));
    ClickOn(ok);
    ASSERT_TRUE(RunUntil([] { return Top("LocationScreen"); }));
    EXPECT_EQ(log->TextsFromLevel(LogLevelWarning.value), "");

    // Shutting the client down logs out.
    GameClient::Instance()->Disconnect();
    ASSERT_TRUE(RunUntil([&] { return Received(game, 106); }));
}

}
