/*
 * Checks the functions that send battle requests: the bytes that reach the peer, the action and
 * inventory locks they start, and the conditions under which they refuse. A test connects, starts
 * a battle with one own unit, clears the locks, sends, and then compares the received message and
 * the remaining lock times. The battle controller and the client's own player are shared state
 * that the requests both read and change, so the fixture rebuilds them before use and ends the
 * battle afterwards.
 */
#include "battle/control/BattleController.h"
#include "client/GameClient.h"
#include "client/messages/BattleRequests.h"
#include "core/app/Application.h"
#include "model/world/GameUnitManager.h"

#include "support/LobbyPeerFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The bytes of this id all differ, as do those of the walker's, so a wrong byte order or a mix-up
// of the two would show in a body.
constexpr int64_t kOwnPlayerId = 0x0102030405060708LL;
constexpr int64_t kOtherPlayerId = 77;
constexpr int64_t kWalker = 0x1112131415161718LL;
// Own, but not among the battle's units.
constexpr int64_t kBenched = 0x21;
// Belongs neither to the own player nor to the battle's units.
constexpr int64_t kForeignUnit = 0x31;
// The points for moving and the common points add up, so the walker can pay for 2 + 3 = 5 steps.
constexpr int8_t kWalkerMoveAp = 2;
constexpr int8_t kWalkerCommonAp = 3;

// The bytes of a number, low byte first. The cast to 64 bits extends the sign, so an int64_t of -2
// gives FE followed by seven FF, and a uint16_t of 0x0304 gives 04 03.
template<class T>
Bytes Le(T value)
{
    Bytes bytes;
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
    return bytes;
}

// An empty container: owner, capacity, no items.
Bytes EmptyContainer(int64_t owner, uint16_t capacity)
{
    return Concat({ Le(owner), Le(capacity), { 0, 0 } });
}

// Adds an own player and a battle to the lobby fixture. Connecting is left to the tests, so that
// one of them can send without a connection.
class BattleRequests : public LobbyPeerFixture {
protected:
    BattleRequests() { SetOwnPlayer(); }

    // The controller is shared between tests, so a battle left running would carry over into the
    // next one.
    ~BattleRequests() override { battle->EndBattle(); }

    void SetOwnPlayer()
    {
        EnterLobby();
        client->ownPlayer->id = kOwnPlayerId;
        // Both ids count as own units, but StartBattle puts just the walker on the map, which
        // separates an own unit from one that can act.
        client->ownPlayer->unitIds = { kWalker, kBenched, 0 };
    }

    // A battle started long enough ago to be left, in the own turn, with one own unit on the map.
    void StartBattle()
    {
        // Repeated at each start because a case may have zeroed the player's id or removed the
        // player.
        SetOwnPlayer();
        // The clock moves first, so the start time below lies exactly one delay back, the earliest
        // moment at which leaving is allowed.
        Advance(kLeaveGameDelayMs);
        battle->SetRunning(true);
        battle->battleStartTime = Now() - kLeaveGameDelayMs;
        battle->turnPlayerId = kOwnPlayerId;
        walker = MakeCounted<GameUnit>();
        walker->unit = MakeCounted<Unit>(kOwnPlayerId, kWalker);
        walker->status.hp = 40;
        walker->status.moveAp = kWalkerMoveAp;
        walker->status.commonAp = kWalkerCommonAp;
        battle->unitManager = MakeCounted<GameUnitManager>(GameUnitManager::UnitList { walker });
    }

    // No lock running and the weapon switch charged, as before an action.
    void ResetLocks()
    {
        // A lock of zero length ends now, so ExpectLocks reads 0 for it as long as the clock
        // stands still.
        battle->LockActions(0);
        battle->LockInventory(0);
        battle->SetWeaponSwitchCharged(true);
    }

    static int64_t Now() { return Application::Instance()->GetTimer()->GetTime(); }

    // Compares the time left on both locks exactly, so the clock must not be advanced between the
    // request and this check.
    void ExpectLocks(int64_t actionMs, int64_t inventoryMs, const std::string& name)
    {
        EXPECT_EQ(battle->GetActionLockUntil() - Now(), actionMs) << name;
        EXPECT_EQ(battle->GetInventoryLockUntil() - Now(), inventoryMs) << name;
    }

    BattleController* battle { BattleController::Instance() };
    // Null until StartBattle makes it; a test may change the unit through it, for example to mark
    // it dead.
    IntrusivePtr<GameUnit> walker;
};

// One request with the message id and body it must produce, the length of the locks it starts, and
// whether it uses up the weapon switch charge.
struct SentCase {
    std::string name;
    std::function<bool()> send;
    uint16_t type;
    Bytes body;
    int64_t actionLockMs;
    int64_t inventoryLockMs;
    bool clearsSwitchCharge;
};

// Goes through the requests in one battle. Sending the end of turn clears the turn's player, yet
// the cases after it are still sent, so those requests do not depend on whose turn it is.
TEST_F(BattleRequests, EachBuilderWritesItsBodySetsItsLocksAndClearsTheSwitchChargeByTheTable)
{
    Connect();
    StartBattle();
    const CellPoint cell(0x0102, -2);
    // Coordinates take two bytes each, low byte first: 0x0102 is 02 01 and -2 is FE FF.
    const Bytes cellBytes { 0x02, 0x01, 0xFE, 0xFF };
    const Bytes unit = Le(kWalker);
    // Zero and a negative number are included to show that the slots are written as they are, in
    // eight bytes each.
    const Unit::EquipSlots slots { 5, 0, -1 };
    // A move is the unit, 255, the number of steps, then two bytes a step. The tutorial end shares
    // id 509 and looks like a move of one step to 255, 255, but starts no lock and keeps the
    // switch charge.
    const SentCase cases[] = {
        { "leave", [] { return SendLeaveGame(true); }, 501, { 1 }, 0, 0, false },
        { "leave unconfirmed", [] { return SendLeaveGame(false); }, 501, { 0 }, 0, 0, false },
        { "flags", [] { return SendGameMenuChoice(-4); }, 503, { 0xFC }, 0, 0, false },
        { "move", [] { return SendMove(kWalker, { { 3, 4 }, { 200, 255 } }); }, 509,
            Concat({ unit, { 255, 2, 3, 4, 200, 255 } }), 1500, 0, true },
        { "tutorial end", [] { return SendBattleAction509(); }, 509, Concat({ unit, { 255, 1, 255, 255 } }), 0, 0,
            false },
        { "end turn", [] { return SendEndTurn(); }, 513, {}, 0, 0, true },
        { "cell", [&] { return SendBattleAction514(kWalker, cell); }, 514, Concat({ unit, cellBytes }), 1000, 0,
            true },
        { "object", [] { return SendBattleAction515(kWalker, -2); }, 515, Concat({ unit, Le<int64_t>(-2) }), 7000,
            7000, true },
        { "exchange",
            [] { return SendChangeStuff(kWalker, GameContainer(kWalker, 20), GameContainer(-9, 0x0304)); }, 516,
            Concat({ unit, EmptyContainer(kWalker, 20), EmptyContainer(-9, 0x0304) }), 0, 0, true },
        { "inventory",
            [&] { return SendInventoryChange(kWalker, slots, GameContainer(kWalker, 20), GameContainer(0, 1)); }, 518,
            Concat({ unit, Le<int64_t>(5), Le<int64_t>(0), Le<int64_t>(-1), EmptyContainer(kWalker, 20),
                EmptyContainer(0, 1) }),
            0, 0, true },
        { "switch", [] { return SendSwitchWeapon(kWalker); }, 519, unit, 0, 1500, false },
        { "attack", [&] { return SendBattleAction520(kWalker, cell, 0xABCD, 4); }, 520,
            Concat({ unit, cellBytes, { 0xCD, 0xAB, 4 } }), 500, 1500, true },
        { "optic", [&] { return SendBattleAction521(kWalker, cell, 0x1234); }, 521,
            Concat({ unit, cellBytes, { 0x34, 0x12 } }), 0, 0, true },
        { "item on unit", [] { return SendBattleAction522(kWalker, kForeignUnit, 0x0A0B); }, 522,
            Concat({ unit, Le(kForeignUnit), Le<int64_t>(0x0A0B) }), 0, 1500, true },
        { "ability", [] { return SendUseAbility(kWalker, 0x01020304); }, 523, Concat({ unit, { 4, 3, 2, 1 } }), 0,
            1500, true },
        { "trap", [] { return SendPlantTrap(kWalker, 0x55); }, 524, Concat({ unit, Le<int64_t>(0x55) }), 0, 1500,
            true },
        { "mark", [&] { return SendBattleAction526(cell); }, 526, cellBytes, 0, 0, false },
        { "clan feature", [&] { return SendBattleAction527(11, kWalker, kForeignUnit, cell); }, 527,
            Concat({ { 11 }, unit, Le(kForeignUnit), cellBytes }), 0, 1500, true },
    };
    for (const SentCase& test : cases) {
        // Without this, the locks and the cleared charge of the last case would be taken for the
        // result of this one.
        ResetLocks();
        // Stops at the first request that is not sent, as the messages expected after it would no
        // longer line up.
        ASSERT_TRUE(test.send()) << test.name;
        ExpectReceived(test.type, test.body);
        ExpectLocks(test.actionLockMs, test.inventoryLockMs, test.name);
        EXPECT_EQ(battle->IsWeaponSwitchCharged(), !test.clearsSwitchCharge) << test.name;
    }
    // Catches a request that sends its message twice or adds another one.
    ExpectNothingMoreSent();
}

// A request that must be refused; prepare breaks the one condition under test after the battle has
// been set up in full.
struct RefusedCase {
    std::string name;
    std::function<void()> prepare;
    std::function<bool()> send;
};

TEST_F(BattleRequests, RefusedRequestsSendNothingAndSetNoLock)
{
    Connect();
    StartBattle();
    const CellPoint cell(1, 1);
    const std::vector<WayPoint> step { { 1, 1 } };
    const GameContainer container(kWalker, 10);
    // Cases with an empty prepare fail by their arguments, mostly a unit that is not the player's
    // own. The others change the battle or the own player first.
    const RefusedCase cases[] = {
        { "move of a foreign unit", [] {}, [&] { return SendMove(kForeignUnit, step); } },
        { "empty route", [] {}, [] { return SendMove(kWalker, {}); } },
        { "own unit not in the battle", [] {}, [&] { return SendMove(kBenched, step); } },
        { "dead unit", [this] { walker->deathTime = 1; }, [&] { return SendMove(kWalker, step); } },
        { "no units", [this] { battle->unitManager = nullptr; }, [&] { return SendMove(kWalker, step); } },
        { "end of another's turn", [this] { battle->turnPlayerId = kOtherPlayerId; }, [] { return SendEndTurn(); } },
        { "end of an ended turn", [this] { battle->turnPlayerId = 0; }, [] { return SendEndTurn(); } },
        { "end of turn, own player unknown",
            [this] {
                // Both ids are zero here and so equal. A plain comparison would take this for the
                // own turn, so an unknown player has to be refused separately.
                client->ownPlayer->id = 0;
                battle->turnPlayerId = 0;
            },
            [] { return SendEndTurn(); } },
        { "cell", [] {}, [&] { return SendBattleAction514(kForeignUnit, cell); } },
        { "object", [] {}, [] { return SendBattleAction515(kForeignUnit, 1); } },
        { "exchange", [] {}, [&] { return SendChangeStuff(kForeignUnit, container, container); } },
        { "switch", [] {}, [] { return SendSwitchWeapon(kForeignUnit); } },
        { "attack", [] {}, [&] { return SendBattleAction520(kForeignUnit, cell, 1, 0); } },
        { "optic", [] {}, [&] { return SendBattleAction521(kForeignUnit, cell, 1); } },
        { "item on unit", [] {}, [] { return SendBattleAction522(kForeignUnit, kWalker, 1); } },
        { "ability", [] {}, [] { return SendUseAbility(kForeignUnit, 0); } },
        { "trap", [] {}, [] { return SendPlantTrap(kForeignUnit, 1); } },
        { "tutorial end without own player", [this] { client->ownPlayer = nullptr; },
            [] { return SendBattleAction509(); } },
    };
    for (const RefusedCase& test : cases) {
        // A new battle for each case undoes what the last one broke: the dead unit, the missing
        // unit manager or the changed player.
        StartBattle();
        ResetLocks();
        test.prepare();
        EXPECT_FALSE(test.send()) << test.name;
        // A refusal has to come before the effects: no lock may start and the switch charge must
        // remain, or the player would be held up by an action that did not happen.
        ExpectLocks(0, 0, test.name);
        EXPECT_TRUE(battle->IsWeaponSwitchCharged()) << test.name;
    }
    ExpectNothingMoreSent();
}

// Tests the limit from both sides: 5 steps use up exactly 2 + 3 points and are sent, 6 are
// refused.
TEST_F(BattleRequests, MoveGoesWhenItsStepsCostAtMostTheActionPoints)
{
    Connect();
    StartBattle();
    const size_t affordable = static_cast<size_t>(kWalkerMoveAp + kWalkerCommonAp);
    struct Case {
        size_t steps;
        bool sent;
    };
    const Case cases[] = { { 1, true }, { affordable, true }, { affordable + 1, false } };
    // The move of 5 steps still goes out after the one of a single step, so sending does not take
    // points from the unit; the limit is the same for all three cases.
    for (const Case& test : cases) {
        ResetLocks();
        const std::vector<WayPoint> route(test.steps, WayPoint { 7, 8 });
        EXPECT_EQ(SendMove(kWalker, route), test.sent) << test.steps;
        ExpectLocks(test.sent ? 1500 : 0, 0, std::to_string(test.steps));
        if (!test.sent)
            continue;
        // The step count is a single byte, followed by the pair 7, 8 for each step, so 5 steps
        // make a body of 8 + 2 + 10 = 20 bytes.
        Bytes body = Concat({ Le(kWalker), { 255, static_cast<uint8_t>(test.steps) } });
        for (size_t step = 0; step < test.steps; ++step)
            body.insert(body.end(), { 7, 8 });
        ExpectReceived(509, body);
    }
    ExpectNothingMoreSent();
}

// The limit is inclusive: one millisecond before the delay has passed the request is refused, and
// at the delay itself it is sent.
TEST_F(BattleRequests, LeavingWaitsFiveSecondsIntoABattleOnly)
{
    Connect();
    battle->SetRunning(true);
    battle->battleStartTime = Now();
    Advance(kLeaveGameDelayMs - 1);
    EXPECT_FALSE(SendLeaveGame(true));
    Advance(1);
    ASSERT_TRUE(SendLeaveGame(true));
    ExpectReceived(501, { 1 });
    // With no battle running the delay does not apply, even though the start time is set to this
    // very moment.
    battle->SetRunning(false);
    battle->battleStartTime = Now();
    ASSERT_TRUE(SendLeaveGame(false));
    ExpectReceived(501, { 0 });
    ExpectNothingMoreSent();
}

// A refused end of turn must leave the pending flag and the turn's player alone, so that it can
// still be sent when the own turn comes.
TEST_F(BattleRequests, EndOfTurnOutOfTurnKeepsThePendingFlagAndInTurnClearsIt)
{
    Connect();
    StartBattle();
    battle->endTurnPending = true;
    battle->turnPlayerId = kOtherPlayerId;
    EXPECT_FALSE(SendEndTurn());
    EXPECT_TRUE(battle->endTurnPending);
    EXPECT_EQ(battle->turnPlayerId, kOtherPlayerId);

    battle->turnPlayerId = kOwnPlayerId;
    ASSERT_TRUE(SendEndTurn());
    ExpectReceived(513, {});
    EXPECT_FALSE(battle->endTurnPending);
    EXPECT_EQ(battle->turnPlayerId, 0);
    // The first send set the turn's player to 0, so a second one in the same turn is refused by
    // the same check.
    EXPECT_FALSE(SendEndTurn());
    ExpectNothingMoreSent();
}

// No battle is started here, but the fixture has already set the own player, so the walker still
// counts as an own unit.
TEST_F(BattleRequests, OutsideABattleOnlyTheBattleBoundRequestsAreRefused)
{
    Connect();
    ResetLocks();
    EXPECT_FALSE(SendBattleAction515(kWalker, 1));
    EXPECT_FALSE(SendChangeStuff(kWalker, GameContainer(1, 1), GameContainer(2, 1)));
    EXPECT_FALSE(SendInventoryChange(kWalker, {}, GameContainer(1, 1), GameContainer(2, 1)));
    EXPECT_FALSE(SendBattleAction526(CellPoint(-1, -1)));
    // A refused mark must not be counted.
    EXPECT_EQ(battle->petCommandCount, 0);
    ExpectLocks(0, 0, "refused");

    // This request goes out without a battle and even with unit ids of 0, and it starts its
    // inventory lock as usual.
    ASSERT_TRUE(SendBattleAction527(5, 0, 0, CellPoint(3, 4)));
    ExpectReceived(527, Concat({ { 5 }, Le<int64_t>(0), Le<int64_t>(0), { 3, 0, 4, 0 } }));
    ExpectLocks(0, 1500, "clan feature");
    ExpectNothingMoreSent();
}

// The count goes up by one for each mark sent. A cell of -1, -1 is accepted during a battle and
// written as four FF bytes.
TEST_F(BattleRequests, MapMarksAreCountedPerBattle)
{
    Connect();
    StartBattle();
    ASSERT_TRUE(SendBattleAction526(CellPoint(-1, -1)));
    ASSERT_TRUE(SendBattleAction526(CellPoint(4, 5)));
    EXPECT_EQ(battle->petCommandCount, 2);
    ExpectReceived(526, { 0xFF, 0xFF, 0xFF, 0xFF });
    ExpectReceived(526, { 4, 0, 5, 0 });
}

// The test does not connect, so the requests pass their checks and then fail to send. They return
// false just like refused ones, but the locks, the used switch charge and the ended turn stay in
// force.
TEST_F(BattleRequests, AFailedSendKeepsTheLocksAndEffects)
{
    StartBattle();
    ResetLocks();
    EXPECT_FALSE(SendMove(kWalker, { { 1, 2 } }));
    ExpectLocks(1500, 0, "move");
    EXPECT_FALSE(battle->IsWeaponSwitchCharged());

    ResetLocks();
    EXPECT_FALSE(SendBattleAction515(kWalker, 9));
    ExpectLocks(7000, 7000, "object");

    battle->endTurnPending = true;
    EXPECT_FALSE(SendEndTurn());
    EXPECT_FALSE(battle->endTurnPending);
    EXPECT_EQ(battle->turnPlayerId, 0);

    EXPECT_FALSE(SendBattleAction526(CellPoint(1, 1)));
    // The mark is counted although it did not reach the server.
    EXPECT_EQ(battle->petCommandCount, 1);
    EXPECT_TRUE(capture->Contains("Cannot send data: game is not connected to server"));
}

}
