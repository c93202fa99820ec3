#include "battle/control/BattleStartBody.h"
#include "client/AccountInfo.h"
#include "client/ChatSender.h"
#include "client/GameClient.h"
#include "client/LoginData.h"
#include "client/MessageReader.h"
#include "client/messages/BattleRequests.h"
#include "client/messages/BattleResultMessage.h"
#include "model/world/MapDynamicObject.h"
#include "rules/GameRules.h"
#include "support/BattleRoad.h"
#include "support/BattleStartWire.h"
#include "support/ClientProcess.h"
#include "support/DataItems.h"
#include "support/LobbyWire.h"
#include "support/LoginRoad.h"
#include "support/RoadAccount.h"
#include "support/ScriptedPeer.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The battle's events as the server sends them.
constexpr uint16_t kBattleResult = 502;
constexpr uint16_t kBattleStart = BattleStartBody::kMessageId;
constexpr uint16_t kUnitPoints = 507;
constexpr uint16_t kDamage = 508;
constexpr uint16_t kShotResult = 510;
constexpr uint16_t kMapItems = 511;
constexpr uint16_t kNextTurn = 512;

// The road server's first line: the authorization port and the game port; 0 while it has not printed them.
uint32_t AuthPortOnceListening(const ClientProcess& server)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < limit) {
        const std::string output = server.ReadOutput();
        if (output.find('\n') != std::string::npos) {
            std::istringstream line(output);
            uint32_t auth = 0;
            uint32_t game = 0;
            line >> auth >> game;
            return line && auth > 0 && auth < 65536 && game > 0 && game < 65536 && auth != game ? auth : 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

// The stand-in of tools/run.sh, as its own program: it prints where it listens, takes the road's account and
// offers its two nicks and two game servers, and ends when told to.
TEST(RoadServer, PrintsItsPortsAndTakesTheRoadsSignIn)
{
    TempFolder serverHome;
    ClientProcess server(serverHome, RoadServerBinaryPath());
    ASSERT_TRUE(server.Start({ "--battle" }));
    const uint32_t port = AuthPortOnceListening(server);
    ASSERT_NE(port, 0u) << server.ReadOutput();

    TempFolder home;
    ClientProcess client(home);
    LoginRoad::WriteConfig(client);
    ASSERT_TRUE(client.Start({ "-a", "player", RoadAccount::kPassword, "127.0.0.1", std::to_string(port) }));
    EXPECT_TRUE(client.WaitForLog("Authorization success. Nick count: 2, server count: 2")) << client.ReadLog();
    client.Signal(SIGTERM);
    EXPECT_EQ(client.Wait(), 0);

    server.Signal(SIGTERM);
    server.Wait();
}

// Text as it is typed, without the markup that a test's nick may carry.
bool IsPlain(const std::string& text)
{
    return !text.empty() && text.find('#') == std::string::npos;
}

// A soldier as the client counts it at the level: within the rules' skills and perks, carrying no more than it may
// lift, its first weapon one it may use and its armour one it may wear.
void ExpectFit(const Unit& unit, const GameContainer& items, const StatBonus& bonus, int16_t level)
{
    const GameRules& rules = *GameRules::Instance();
    EXPECT_TRUE(unit.stats->ValidateSkills(level)) << unit.name;
    EXPECT_LE(unit.stats->CountSkillPoints(), rules.TotalSkillPoints(level)) << unit.name;
    EXPECT_TRUE(unit.stats->AllPerksValid(level)) << unit.name;
    constexpr int32_t kCarryingCapacity = 0;
    EXPECT_GT(items.GetWeight(), 0) << unit.name;
    EXPECT_LE(items.GetWeight(), bonus.GetStat(kCarryingCapacity)) << unit.name;
    const IntrusivePtr<Stuff> weapon = items.FindById(unit.equipSlots[Unit::kSlotFirstWeapon]);
    const IntrusivePtr<Stuff> armour = items.FindById(unit.equipSlots[Unit::kSlotArmor]);
    ASSERT_TRUE(weapon && weapon->GetWeaponProto()) << unit.name;
    ASSERT_TRUE(armour) << unit.name;
    EXPECT_TRUE(weapon->MeetsRequirements(&bonus, level, false)) << unit.name;
    EXPECT_TRUE(armour->MeetsRequirements(&bonus, level, false)) << unit.name;
}

// The road server with its battle at once, and the test in the client's place on the wire: it signs in, plays one
// of the account's nicks into the battle and reads every answer with the client's own readers.
class RoadServerPlay : public testing::Test {
protected:
    void SetUp() override
    {
        BaseFile::ShortStringLengths = true;
        UseDataPrototypes(data);
        ASSERT_TRUE(server.Start({ "--battle", "--no-delays" }));
        authPort = AuthPortOnceListening(server);
        ASSERT_NE(authPort, 0u) << server.ReadOutput();
        map = GeneratedMap(BattleRoad::kYard, BattleRoad::kSeed, 0);
        ASSERT_TRUE(map);
        passability = map->GetPassability(1);
    }

    void TearDown() override
    {
        server.Signal(SIGTERM);
        server.Wait();
    }

    // The next message of the type from the game server; the others before it are passed over.
    IntrusivePtr<DataGram> Next(uint16_t type)
    {
        for (;;) {
            const auto& messages = game.GetMessages();
            for (; taken < messages.size(); ++taken) {
                if (messages[taken]->type == type)
                    return messages[taken++];
            }
            if (!game.WaitForMessages(messages.size() + 1))
                return nullptr;
        }
    }

    void Send(uint16_t type, const Bytes& body = {}) { ASSERT_TRUE(game.Send(Message(type, body))); }

    // Signs in with the road's password, enters the game server with the nick offered at that place, plays and
    // takes everything up to the own turn of the battle.
    void EnterBattle(size_t nickPlace)
    {
        const std::string digest = MakePasswordDigest(RoadAccount::kPassword);
        ASSERT_TRUE(auth.Connect(static_cast<uint16_t>(authPort)));
        Wire login;
        login << std::string(LoginRoad::kLogin) << digest << uint8_t { 1 } << uint16_t { 0 } << uint16_t { 0 };
        ASSERT_TRUE(auth.Send(Message(7, login.Get())));
        ASSERT_TRUE(auth.WaitForMessages(1));
        MessageReader reply(auth.GetMessages()[0]);
        uint8_t error = 0;
        bool replyFlag = false;
        GameServerList servers;
        reply >> error >> replyFlag;
        ASSERT_TRUE(offered.Read(reply));
        ASSERT_TRUE(ReadGameServerList(reply, servers));
        ASSERT_TRUE(reply.Finish());
        // One connection a request, as the client does.
        auth.Close();
        ASSERT_EQ(error, 0);
        ASSERT_LT(nickPlace, offered.nicks.size());
        ASSERT_FALSE(servers.empty());
        nick = offered.nicks[nickPlace].nick;

        ASSERT_TRUE(game.Connect(servers[0]->port));
        Wire enter;
        enter << std::string(LoginRoad::kLogin) << digest << nick << uint32_t { 52 } << uint32_t { 0 };
        Send(13, enter.Get());
        IntrusivePtr<DataGram> entered = Next(13);
        ASSERT_TRUE(entered);
        MessageReader enterReply(entered);
        enterReply >> error;
        ASSERT_EQ(error, 0);
        ASSERT_TRUE(account.Read(enterReply));
        IntrusivePtr<DataGram> update = Next(104);
        ASSERT_TRUE(update);
        MessageReader updateReader(update);
        uint8_t one = 0;
        updateReader >> one;
        ASSERT_TRUE(updatedAccount.Read(updateReader));
        updateReader >> characterId >> characterLevel;

        Send(103);
        ASSERT_NO_FATAL_FAILURE(ReadOwnPlayer());
        ASSERT_NO_FATAL_FAILURE(ReadArea());
        ASSERT_NO_FATAL_FAILURE(ReadBattleStart());
        ASSERT_TRUE(Next(kNextTurn));
    }

    // The record (105): the player, the storage, the three soldiers and their items.
    void ReadOwnPlayer()
    {
        IntrusivePtr<DataGram> message = Next(105);
        ASSERT_TRUE(message);
        MessageReader reader(message);
        uint8_t mask = 0;
        reader >> mask;
        ASSERT_EQ(mask, 0xFF);
        reader.Record([&](BaseFile& stream) {
            own.Read(stream);
            return true;
        });
        ReadContainer(reader);
        for (IntrusivePtr<Unit>& unit : team) {
            unit = MakeCounted<Unit>(0, 0);
            reader.Record([&](BaseFile& stream) { return unit->Read(stream); });
        }
        for (IntrusivePtr<GameContainer>& items : teamItems)
            items = ReadContainer(reader);
        ASSERT_TRUE(reader.Finish());
    }

    // The area's entry (201), its changes (202, 203) and its games (402).
    void ReadArea()
    {
        IntrusivePtr<DataGram> entry = Next(201);
        ASSERT_TRUE(entry);
        MessageReader reader(entry);
        uint16_t area = 0;
        uint8_t lines = 0;
        reader >> area;
        reader.Record([&](BaseFile& stream) { return areaPlayers.Read(stream); });
        reader >> lines;
        for (uint8_t line = 0; line < lines; ++line) {
            int64_t time = 0;
            std::string text;
            reader >> time >> areaSpeakers.emplace_back() >> text;
        }
        ASSERT_TRUE(reader.Finish());

        IntrusivePtr<DataGram> arrival = Next(202);
        ASSERT_TRUE(arrival);
        MessageReader arrivals(arrival);
        uint16_t count = 0;
        arrivals >> count;
        for (uint16_t index = 0; index < count; ++index)
            arrivals.Record([&](BaseFile& stream) { return arrived.emplace_back().Read(stream); });
        ASSERT_TRUE(arrivals.Finish());

        IntrusivePtr<DataGram> list = Next(402);
        ASSERT_TRUE(list);
        MessageReader games(list);
        bool full = false;
        games >> full >> count;
        for (uint16_t index = 0; index < count; ++index) {
            games.Record([&](BaseFile& stream) {
                IntrusivePtr<GameParamsHeader> header = gameHeaders.emplace_back(MakeCounted<GameParamsHeader>());
                header->Read(stream);
                stream >> header->listFlag;
                return true;
            });
        }
        ASSERT_TRUE(games.Finish());
    }

    // The start (505), the places (511), the own soldiers' items (518) and action points (507).
    void ReadBattleStart()
    {
        IntrusivePtr<DataGram> started = Next(kBattleStart);
        ASSERT_TRUE(started);
        ASSERT_TRUE(start.Read(started->body));
        IntrusivePtr<DataGram> places = Next(kMapItems);
        ASSERT_TRUE(places);
        MessageReader reader(places);
        uint16_t count = 0;
        reader >> count;
        for (uint16_t index = 0; index < count; ++index) {
            MapDynamicObject place;
            reader.Record([&](BaseFile& stream) { return place.Read(stream); });
            cells[place.id] = place.cell;
        }
        ASSERT_TRUE(reader.Finish());
        for (size_t soldier = 0; soldier < RoadAccount::kTeamSize; ++soldier) {
            IntrusivePtr<DataGram> inventory = Next(kMessageInventoryChange);
            ASSERT_TRUE(inventory);
            MessageReader items(inventory);
            int64_t unitId = 0;
            Unit::EquipSlots slots {};
            items >> unitId >> slots[0] >> slots[1] >> slots[2];
            IntrusivePtr<GameContainer> container = ReadContainer(items);
            ASSERT_TRUE(items.Finish());
            IntrusivePtr<GameUnit> fighter = Fighter(unitId);
            ASSERT_TRUE(fighter) << unitId;
            EXPECT_EQ(slots, fighter->unit->equipSlots);
            fighter->container = container;
        }
        for (size_t soldier = 0; soldier < RoadAccount::kTeamSize; ++soldier)
            ASSERT_NO_FATAL_FAILURE(ReadPoints());
    }

    // A soldier's action points (507), kept as its main and bonus points.
    void ReadPoints()
    {
        IntrusivePtr<DataGram> message = Next(kUnitPoints);
        ASSERT_TRUE(message);
        MessageReader reader(message);
        int64_t unitId = 0;
        uint8_t main = 0;
        uint8_t bonus = 0;
        uint8_t event = 0;
        reader >> unitId >> main >> bonus >> event;
        ASSERT_TRUE(reader.Finish());
        EXPECT_EQ(event, 0xFF);
        IntrusivePtr<GameUnit> fighter = Fighter(unitId);
        ASSERT_TRUE(fighter) << unitId;
        fighter->status.commonAp = static_cast<int8_t>(main);
        fighter->status.moveAp = static_cast<int8_t>(bonus);
    }

    IntrusivePtr<GameUnit> Fighter(int64_t unitId) const
    {
        for (const IntrusivePtr<GameUnit>& unit : start.units) {
            if (unit->unit && unit->unit->unitId == unitId)
                return unit;
        }
        return nullptr;
    }

    std::vector<IntrusivePtr<GameUnit>> Soldiers(bool ownSide) const
    {
        std::vector<IntrusivePtr<GameUnit>> soldiers;
        for (const IntrusivePtr<GameUnit>& unit : start.units) {
            if ((unit->unit->ownerId == own.id) == ownSide)
                soldiers.push_back(unit);
        }
        return soldiers;
    }

    bool IsFreeCell(const CellPoint& cell) const
    {
        return passability->IsInsidePoint(cell) && passability->AtPoint(cell) == 0
            && std::ranges::none_of(cells, [&cell](const auto& placed) { return placed.second == cell; });
    }

    // The result (502) with the own row, and the record (105) and area (201) that lead back into the lobby.
    void ReadResult(BattleResultBody& result, IntrusivePtr<GameResultItem>& ownRow)
    {
        IntrusivePtr<DataGram> message = Next(kBattleResult);
        ASSERT_TRUE(message);
        ASSERT_TRUE(ReadBattleResult(message, result));
        for (const IntrusivePtr<GameResultItem>& row : result.items) {
            if (row->player->nick == nick)
                ownRow = row;
        }
        ASSERT_TRUE(ownRow);
        const int32_t experience = own.counters[Player::kCounterExperience];
        ASSERT_NO_FATAL_FAILURE(ReadOwnPlayer());
        EXPECT_EQ(own.counters[Player::kCounterExperience], experience + result.own.experience);
        areaPlayers.Clear();
        ASSERT_TRUE(Next(201));
    }

    TempFolder data;
    TempFolder serverHome;
    ClientProcess server { serverHome, RoadServerBinaryPath() };
    uint32_t authPort { 0 };
    IntrusivePtr<Map> map;
    IntrusivePtr<Matrix<int32_t>> passability;
    ScriptedPeer auth;
    ScriptedPeer game;
    size_t taken { 0 };

    AccountNickHolder offered;
    std::string nick;
    AccountInfo account;
    AccountInfo updatedAccount;
    int64_t characterId { 0 };
    uint16_t characterLevel { 0 };
    Player own;
    std::array<IntrusivePtr<Unit>, RoadAccount::kTeamSize> team;
    std::array<IntrusivePtr<GameContainer>, RoadAccount::kTeamSize> teamItems;
    PlayerTagSortedBlock areaPlayers;
    std::vector<std::string> areaSpeakers;
    std::vector<PlayerTag> arrived;
    std::vector<IntrusivePtr<GameParamsHeader>> gameHeaders;
    BattleStartBody start;
    std::map<int64_t, CellPoint> cells;
};

// The second nick is the one welcomed and played, at one level from the lobby to the result: its soldiers stand at
// the battle's start on free cells, each carrying what the rules let it use and lift; leaving ends the battle lost.
TEST_F(RoadServerPlay, TheChosenNickIsPlayedAtItsLevelByAStandingTeamThatCarriesWhatItUses)
{
    ASSERT_NO_FATAL_FAILURE(EnterBattle(1));
    ASSERT_EQ(offered.nicks.size(), 2u);
    for (const AccountNick& offer : offered.nicks) {
        EXPECT_TRUE(IsPlain(offer.nick)) << offer.nick;
        // A nick with a character.
        EXPECT_NE(offer.value, 0) << offer.nick;
    }
    EXPECT_NE(nick, offered.nicks[0].nick);
    EXPECT_EQ(account.nick, nick);
    EXPECT_EQ(updatedAccount.nick, nick);
    EXPECT_NE(characterId, 0);

    // The lobby: the player past the tutorial, its level the one its experience reaches, among plain nicks.
    const GameRules& rules = *GameRules::Instance();
    const int16_t level = own.level;
    EXPECT_EQ(own.GetNick(), nick);
    EXPECT_GT(level, 1);
    EXPECT_EQ(characterLevel, level);
    EXPECT_EQ(LevelForExp(own.counters[Player::kCounterExperience], rules.e_base, rules.e_factor, Player::kMaxLevel),
        level);
    EXPECT_NE(own.shortValues[Player::kShortTutorialProgress], 0);
    const IntrusivePtr<PlayerTag> ownTag = areaPlayers.FindByNick(nick);
    ASSERT_TRUE(ownTag);
    EXPECT_EQ(ownTag->level, level);
    for (int32_t index = 0; index < static_cast<int32_t>(areaPlayers.GetCount()); ++index)
        EXPECT_TRUE(IsPlain(areaPlayers.GetTag(index)->nick)) << areaPlayers.GetTag(index)->nick;
    for (const std::string& speaker : areaSpeakers)
        EXPECT_TRUE(IsPlain(speaker)) << speaker;
    for (const PlayerTag& tag : arrived)
        EXPECT_TRUE(IsPlain(tag.nick)) << tag.nick;
    EXPECT_FALSE(gameHeaders.empty());
    for (const IntrusivePtr<GameParamsHeader>& header : gameHeaders)
        EXPECT_TRUE(IsPlain(header->creatorNick) && IsPlain(header->gametitle)) << header->creatorNick;
    for (size_t slot = 0; slot < RoadAccount::kTeamSize; ++slot) {
        ASSERT_TRUE(team[slot] && teamItems[slot]);
        EXPECT_EQ(team[slot]->unitId, own.unitIds[slot]);
        StatBonus bonus;
        team[slot]->stats->ComputeBonus(bonus, level);
        ASSERT_NO_FATAL_FAILURE(ExpectFit(*team[slot], *teamItems[slot], bonus, level));
    }

    // The battle: the player's row at the same level, and the whole team alive on free cells of the map, each as
    // fit as in the lobby, with points for its turn.
    const IntrusivePtr<PlayerItem> participant = start.participants->FindPlayer(own.id);
    ASSERT_TRUE(participant && participant->player);
    EXPECT_EQ(participant->player->GetNick(), nick);
    EXPECT_EQ(participant->player->level, level);
    const std::vector<IntrusivePtr<GameUnit>> soldiers = Soldiers(true);
    ASSERT_EQ(soldiers.size(), RoadAccount::kTeamSize);
    ASSERT_FALSE(Soldiers(false).empty());
    std::set<std::pair<int16_t, int16_t>> places;
    for (const auto& [unitId, cell] : cells) {
        EXPECT_TRUE(passability->IsInsidePoint(cell) && passability->AtPoint(cell) == 0) << unitId;
        places.insert({ cell.x, cell.y });
    }
    EXPECT_EQ(places.size(), start.units.size());
    for (const IntrusivePtr<GameUnit>& soldier : soldiers) {
        EXPECT_EQ(soldier->level, level);
        EXPECT_TRUE(soldier->IsStanding()) << soldier->unit->name;
        EXPECT_FALSE(soldier->IsOverloaded()) << soldier->unit->name;
        EXPECT_GT(soldier->GetActionPoints(GameUnit::kPointsTotal), 0);
        ASSERT_TRUE(soldier->container);
        EXPECT_NE(soldier->GetWeapon(Unit::kSlotFirstWeapon)->protoId, GameUnit::kFallbackWeaponProto);
        ASSERT_NO_FATAL_FAILURE(ExpectFit(*soldier->unit, *soldier->container, soldier->bonus, level));
        EXPECT_EQ(cells.count(soldier->unit->unitId), 1u);
    }

    // Leaving: the server tells of it, and the result, lost, lists the player at the same level.
    Wire leave;
    leave << true;
    Send(kMessageLeaveGame, leave.Get());
    IntrusivePtr<DataGram> left = Next(kMessageLeaveGame);
    ASSERT_TRUE(left);
    MessageReader leaver(left);
    int64_t leaverId = 0;
    leaver >> leaverId;
    EXPECT_TRUE(leaver.Finish());
    EXPECT_EQ(leaverId, own.id);
    BattleResultBody result;
    IntrusivePtr<GameResultItem> ownRow;
    ASSERT_NO_FATAL_FAILURE(ReadResult(result, ownRow));
    EXPECT_TRUE(result.own.IsLoss());
    EXPECT_EQ(ownRow->player->level, level);
    EXPECT_EQ(own.level, level);
}

// In the own turn a step moves the soldier and costs its point, a shot costs the weapon's points and hits or misses
// the rival's soldier, a line to the battle comes back on its channel, and the end of the turn wins the battle.
TEST_F(RoadServerPlay, AWalkAShotAndABattleChatLineAreAnswered)
{
    ASSERT_NO_FATAL_FAILURE(EnterBattle(0));
    const IntrusivePtr<GameUnit> walker = Soldiers(true).front();
    const int64_t unitId = walker->unit->unitId;
    const CellPoint from = cells[unitId];
    std::vector<CellPoint> steps;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (IsFreeCell(from + CellPoint(dx, dy)))
                steps.push_back(from + CellPoint(dx, dy));
        }
    }
    ASSERT_FALSE(steps.empty());
    const CellPoint to = steps.front();

    // The step: the soldier on its new cell, for the point of a step.
    const int32_t points = walker->GetActionPoints(GameUnit::kPointsTotal);
    Wire walk;
    walk << unitId << uint8_t { 0xFF } << uint8_t { 1 } << static_cast<uint8_t>(to.x) << static_cast<uint8_t>(to.y);
    Send(kMessageMove, walk.Get());
    IntrusivePtr<DataGram> moved = Next(kMapItems);
    ASSERT_TRUE(moved);
    MessageReader place(moved);
    uint16_t count = 0;
    MapDynamicObject record;
    place >> count;
    place.Record([&](BaseFile& stream) { return record.Read(stream); });
    ASSERT_TRUE(place.Finish());
    EXPECT_EQ(count, 1);
    EXPECT_EQ(record.id, unitId);
    EXPECT_EQ(record.cell, to);
    ASSERT_NO_FATAL_FAILURE(ReadPoints());
    EXPECT_EQ(walker->GetActionPoints(GameUnit::kPointsTotal),
        points - walker->GetActionCost(GameUnit::kActionStep));

    // The shot at the rival's first soldier: its result, the damage when it hits, and the weapon's points spent.
    const IntrusivePtr<GameUnit> target = Soldiers(false).front();
    const CellPoint targetCell = cells[target->unit->unitId];
    const IntrusivePtr<Stuff> weapon = walker->GetWeapon(Unit::kSlotFirstWeapon);
    const int32_t mainPoints = walker->GetActionPoints(GameUnit::kPointsCommon);
    Wire attack;
    attack << unitId << targetCell << weapon->protoId << uint8_t { 0 };
    Send(kMessageAttackCell, attack.Get());
    IntrusivePtr<DataGram> shotResult = Next(kShotResult);
    ASSERT_TRUE(shotResult);
    MessageReader shotReader(shotResult);
    ShotRecord shot;
    shotReader.Record([&](BaseFile& stream) {
        ReadShotRecord(stream, shot);
        return true;
    });
    ASSERT_TRUE(shotReader.Finish());
    EXPECT_EQ(shot.unitId, unitId);
    EXPECT_EQ(shot.from, to);
    EXPECT_EQ(shot.to, targetCell);
    EXPECT_EQ(shot.weaponProtoId, weapon->protoId);
    const size_t afterShot = taken;
    ASSERT_NO_FATAL_FAILURE(ReadPoints());
    EXPECT_EQ(walker->GetActionPoints(GameUnit::kPointsCommon), mainPoints - weapon->GetApCost(&walker->bonus));
    for (size_t index = afterShot; index < taken; ++index) {
        const IntrusivePtr<DataGram>& message = game.GetMessages()[index];
        if (message->type != kDamage)
            continue;
        MessageReader damage(message);
        int64_t hitId = 0;
        UnitStatusBlock status;
        int32_t flags = 0;
        uint8_t source = 0;
        uint8_t wear = 0;
        damage >> hitId;
        damage.Record([&](BaseFile& stream) {
            ReadUnitStatusRecord(stream, status);
            return true;
        });
        damage >> flags >> source >> wear;
        ASSERT_TRUE(damage.Finish());
        EXPECT_EQ(hitId, target->unit->unitId);
        EXPECT_LT(status.hp, target->status.hp);
        EXPECT_EQ(source, weapon->GetWeaponType());
    }

    // The line said to the whole battle, back from the server with the player's nick.
    Send(kMessageChatText, Concat({ WireText("$bc"), WireText("Good luck!") }));
    IntrusivePtr<DataGram> said = Next(kMessageChatText);
    ASSERT_TRUE(said);
    MessageReader line(said);
    std::string sender;
    std::string channel;
    std::string text;
    line >> sender >> channel >> text;
    EXPECT_TRUE(line.Finish());
    EXPECT_EQ(sender, nick);
    EXPECT_EQ(channel, "$bc");
    EXPECT_EQ(text, "Good luck!");

    // The end of the turn: the battle won, the player's row at its level.
    Send(kMessageEndTurn);
    BattleResultBody result;
    IntrusivePtr<GameResultItem> ownRow;
    ASSERT_NO_FATAL_FAILURE(ReadResult(result, ownRow));
    EXPECT_TRUE(result.own.IsWin());
    EXPECT_GT(result.own.experience, 0);
    EXPECT_EQ(ownRow->player->level, walker->level);
}

}
