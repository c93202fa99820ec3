#include "support/BattleRoad.h"
#include "support/BattleStartWire.h"
#include "support/DataItems.h"
#include "support/LobbyWire.h"
#include "support/LoginRoad.h"

#include <gtest/gtest.h>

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

}
