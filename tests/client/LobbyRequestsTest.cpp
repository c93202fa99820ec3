/*
 * Checks the requests a client sends from the lobby by comparing, byte for byte, what a connected
 * peer receives. A test connects through LobbyPeerFixture, sets the client's state, calls a Send
 * function and compares the message type and body. Expected bodies come from literals or from the
 * Append helpers, which write little-endian. Further tests cover refused calls, which must leave
 * nothing on the wire, and requests that change the client itself, such as clearing equip slots or
 * setting the action pause.
 */
#include "battle/control/BattleController.h"
#include "client/GameClient.h"
#include "client/messages/LobbyRequests.h"
#include "core/app/Application.h"
#include "support/DataItems.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/ScriptedPeer.h"

#include "support/LobbyPeerFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {


// Writes the lowest byte first. The cast to 64 bits sign-extends negative values before the shift,
// so an int16_t of -1 gives 0xFF, 0xFF. The type of the argument decides the number of bytes.
template<class T>
void Append(Bytes& bytes, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

// A two-byte length, then the characters with no terminator. An empty text is just 0, 0.
void AppendText(Bytes& bytes, const std::string& text)
{
    Append(bytes, static_cast<uint16_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// An item of a kind without a kind part: id, prototype, count, durability.
void AppendPlainItem(Bytes& bytes, const Stuff& item)
{
    // There are no casts here: the width of each value follows from the type of the Stuff member.
    Append(bytes, item.id);
    Append(bytes, item.protoId);
    Append(bytes, item.count);
    Append(bytes, item.durability);
}

class LobbyRequests : public LobbyPeerFixture {
};

TEST_F(LobbyRequests, BodiesWithoutRecordsByteForByte)
{
    Connect();
    // Eight different bytes, so the place and order of the id in message 103 can be told: 0x11
    // goes first, 0x88 last.
    client->machineId = 0x8877665544332211ULL;
    struct Case {
        std::function<bool()> send;
        uint16_t type;
        Bytes body;
    };
    // The nick is cleaned before it is written: the space, the exclamation mark, the tab and the
    // byte 0xC0 go, while letters, digits, _ and - stay. The ten characters OldNick_-1 remain, so
    // the length is 10.
    const Case cases[] = {
        { [] { return SendDeleteCharacter("Old Nick!_-1\t\xC0"); }, 102, { 10, 0, 'O', 'l', 'd', 'N', 'i', 'c', 'k', '_', '-', '1' } },
        { [] { return SendJoinWorld(0); }, 103, { 0, 0, 0, 0, 0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0 } },
        { [] { return SendJoinWorld(0x0102030405060708LL); }, 103,
            { 8, 7, 6, 5, 4, 3, 2, 1, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0 } },
        { [] { return SendPlayRequest(); }, 109, {} },
        { [] { return SendOpenShop(); }, 112, {} },
        { [] { return SendAwayState(0); }, 116, { 0 } },
        { [] { return SendAwayState(2); }, 116, { 2 } },
        { [] { return SendPollAnswer(); }, 129, {} },
        { [] { return SendEnterLocation(65535); }, 201, { 0xFF, 0xFF } },
        { [] { return SendEnterLocation(0x0102); }, 201, { 0x02, 0x01 } },
        { [] { return SendRequestAnswer(0x01020304, 7); }, 211, { 4, 3, 2, 1, 7, 0, 0, 0 } },
        { [] { return SendLogout(); }, 106, {} },
    };
    for (const Case& test : cases) {
        ASSERT_TRUE(test.send()) << test.type;
        ExpectReceived(test.type, test.body);
    }
}

TEST_F(LobbyRequests, TeamCreationWritesNameAndAppearancePerUnit)
{
    Connect();
    StartingTeam team;
    team.names = { "Ann", "", "Bo" };
    for (size_t unit = 0; unit < kTeamUnits; ++unit) {
        for (size_t place = 0; place < UnitFaceSet::kPlaces; ++place) {
            // Unit and place are both in the number, so a mixed-up order shows. The expiries are 0
            // or negative to cover the sign.
            team.faces[unit].baseIds[place] = static_cast<uint16_t>(unit * 100 + place);
            team.faces[unit].overrideIds[place] = static_cast<uint16_t>(0xF000 + place);
            team.faces[unit].expiries[place] = -static_cast<int64_t>(place);
        }
    }
    Bytes expected;
    for (size_t unit = 0; unit < kTeamUnits; ++unit) {
        AppendText(expected, team.names[unit]);
        for (uint16_t id : team.faces[unit].baseIds)
            Append(expected, id);
        for (uint16_t id : team.faces[unit].overrideIds)
            Append(expected, id);
        for (int64_t value : team.faces[unit].expiries)
            Append(expected, value);
    }
    ASSERT_TRUE(SendCreateTeam(team));
    ExpectReceived(101, expected);
}

TEST_F(LobbyRequests, AwardArrangementWritesTheListAndRefusesNone)
{
    Connect();
    EXPECT_FALSE(SendAwardArrangement(7, nullptr));
    ClanMedalList awards;
    awards.medals = { MakeCounted<ClanMedal>(0x0A0B0C0D, 0, 0x0102030405060708LL, -1),
        MakeCounted<ClanMedal>(2, 0, 0, 4) };
    awards.medals[0]->protoId = 300;
    awards.medals[1]->protoId = 301;
    ASSERT_TRUE(SendAwardArrangement(0x0107, &awards));
    // Each medal takes 16 bytes: id, prototype (300 is 0x2C, 0x01), the fourth constructor
    // argument in two bytes, then the third in eight.
    ExpectReceived(130, { 0x07, 0x01, 2, 0,
                            0x0D, 0x0C, 0x0B, 0x0A, 0x2C, 0x01, 0xFF, 0xFF, 8, 7, 6, 5, 4, 3, 2, 1,
                            2, 0, 0, 0, 0x2D, 0x01, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
}

TEST_F(LobbyRequests, StorageChangeCleansSlotsInPlaceAndWritesContainers)
{
    UseDataPrototypes(folder);
    Connect();
    client->storage = MakeCounted<GameContainer>(0x55, 100);
    client->storage->AddStuff(MakeItem(5, kAmmoProto));
    for (size_t unit = 0; unit < GameClient::kTeamSize; ++unit)
        client->unitContainers[unit] = MakeCounted<GameContainer>(static_cast<int64_t>(unit + 1), 10);
    IntrusivePtr<Stuff> vest = MakeItem(6, kVestProto);
    IntrusivePtr<Stuff> rifle = MakeItem(7, kRifleProto);
    client->unitContainers[0]->AddStuff(vest);
    client->unitContainers[0]->AddStuff(rifle);
    // A rifle is no armour, item 99 has left the inventory, the vest is no weapon.
    client->units[0]->equipSlots = { 7, 7, 99 };
    // The vest lies in unit 0's container, and a slot must name an item of its own unit, so this
    // one is cleared.
    client->units[1]->equipSlots = { 6, 0, 0 };
    client->units[2]->equipSlots = { 0, 0, 0 };
    BattleController::Instance()->SetWeaponSwitchCharged(true);

    ASSERT_TRUE(SendUnitStorageChange());

    EXPECT_EQ(client->units[0]->equipSlots, (std::array<int64_t, 3> { 0, 7, 0 }));
    EXPECT_EQ(client->units[1]->equipSlots, (std::array<int64_t, 3> { 0, 0, 0 }));
    EXPECT_FALSE(BattleController::Instance()->IsWeaponSwitchCharged());
    Bytes expected;
    Append(expected, int64_t { 0x55 });
    Append(expected, uint16_t { 100 });
    Append(expected, uint16_t { 1 });
    AppendPlainItem(expected, *client->storage->GetAt(0));
    // Three eight-byte slots 0, 7, 0, the owner 1, then capacity 10 and item count 2 as two bytes
    // each.
    const Bytes unitZero = { 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             1, 0, 0, 0, 0, 0, 0, 0, 10, 0, 2, 0 };
    expected.insert(expected.end(), unitZero.begin(), unitZero.end());
    AppendPlainItem(expected, *vest);
    expected.insert(expected.end(), { 0, 0, 0 });
    AppendPlainItem(expected, *rifle);
    expected.insert(expected.end(), { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
    for (int64_t owner : { 2, 3 }) {
        expected.insert(expected.end(), 24, 0);
        Append(expected, owner);
        expected.insert(expected.end(), { 10, 0, 0, 0 });
    }
    ExpectReceived(209, expected);
}

TEST_F(LobbyRequests, Refusals)
{
    EXPECT_FALSE(SendLogout());
    EXPECT_FALSE(SendPlayRequest());
    EXPECT_TRUE(capture->Contains("Cannot send data: game is not connected to server"));

    Connect();
    // The pause covers 3000 ms: a request is refused at 2999 and allowed at 3000.
    client->AbortActivities(3000);
    EXPECT_FALSE(SendOpenShop());
    Advance(2999);
    EXPECT_FALSE(SendOpenShop());
    Advance(1);
    EXPECT_TRUE(SendOpenShop());

    BattleController::Instance()->SetRunning(true);
    // 99 names no item, yet it must stay: in a battle the request is refused before the slots are
    // cleaned.
    client->units[0]->equipSlots = { 0, 99, 0 };
    EXPECT_FALSE(SendUnitStorageChange());
    EXPECT_EQ(client->units[0]->equipSlots[1], 99);
    BattleController::Instance()->SetRunning(false);
    EXPECT_FALSE(SendUnitStorageChange());
    EXPECT_TRUE(capture->Contains("SendUnitStorageChange: no storage or team to send"));
    ExpectReceived(112, {});
    // A last poll and pump bring in anything a refused call might have queued, so the count of 1
    // covers that too.
    client->GetSocket()->Poll(0);
    peer.Pump();
    EXPECT_EQ(peer.GetMessages().size(), 1u);
}

TEST_F(LobbyRequests, AwayStateOtherThanPresentAbortsActivities)
{
    Connect();
    ASSERT_TRUE(SendAwayState(0));
    EXPECT_FALSE(client->IsActionPaused());
    // Time moves on first, so the equality below shows that the next call set a pause ending at
    // the current time, not that the old value was left.
    Advance(5000);
    ASSERT_TRUE(SendAwayState(1));
    EXPECT_EQ(client->actionPauseUntil, Application::Instance()->GetTimer()->GetTime());
}

}
