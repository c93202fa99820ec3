/*
 * Checks how the battle controller queues incoming messages and replays them, one per frame, and
 * how its action and inventory locks run out. The helpers build messages from raw bytes; a test
 * queues them, moves the manual clock with Advance and calls Frame to get the operations applied.
 * Holds between messages run on the game timer and locks on the application timer, so stopping the
 * game timer affects just the holds. The controller is a singleton, so the fixture ends the battle
 * and clears the queue both before and after a test.
 */
#include "battle/control/BattleController.h"
#include "client/GameClient.h"
#include "client/messages/BattleRequests.h"
#include "core/app/Application.h"
#include "core/task/Timer.h"
#include "handlers/InstallHandlers.h"
#include "support/Bytes.h"
#include "support/LobbyWire.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "screens/team/UnitInventoryScreen.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kWeaponSwitched = 519;
constexpr uint16_t kMapItems = 511;
constexpr uint16_t kMapMarks = 523;

// A received message: the id, then the body, read from the start.
IntrusivePtr<DataGram> Received(uint16_t type, const Bytes& body)
{
    // The id and the body go into one stream, so the message is decoded from bytes as a received
    // one would be.
    Wire wire;
    wire << type << body;
    IntrusivePtr<MemoryFile> stream = Stream(wire.Get());
    stream->Seek(0, BaseFile::kSeekBegin);
    return DataGramFromStream(stream);
}

// The body is the unit id alone. The probe gets it as its first argument, which lets a test tell
// several switches apart.
IntrusivePtr<DataGram> WeaponSwitch(int64_t unitId)
{
    Wire wire;
    wire << unitId;
    return Received(kWeaponSwitched, wire.Get());
}

IntrusivePtr<DataGram> MapItems()
{
    // One 16-bit zero is body enough for these tests, which look at the hold and not at the items.
    Wire wire;
    wire << uint16_t { 0 };
    return Received(kMapItems, wire.Get());
}

IntrusivePtr<DataGram> MapMarks()
{
    Wire wire;
    // The type written with each value sets its width in the body: 1 + 1 + 8 + 2 + 2 + 2 + 2 = 18
    // bytes. A plain literal would be written as an int and shift what follows.
    wire << uint8_t { 1 } << uint8_t { 5 } << int64_t { 3 } << int16_t { 1 } << int16_t { 1 } << uint16_t { 1 }
         << uint16_t { 0 };
    return Received(kMapMarks, wire.Get());
}

class BattleQueue : public testing::Test {
protected:
    BattleQueue()
    {
        Application::Instance();
        InstallHandlers();
        // Moves the clock by nothing but runs both timers, so they start from the manual clock's
        // time.
        Advance(0);
        // Ending the battle keeps the queue, so ClearQueue has to follow to remove what an earlier
        // test left.
        battle->EndBattle();
        battle->ClearQueue();
        // While no battle runs, the client treats battle messages as ordinary ones and they do not
        // reach the queue.
        battle->SetRunning(true);
        // Made before the log is watched: without a data tree the screen logs its missing layout.
        battle->gameScreen = MakeCounted<GameScreen>();
        capture = LogCapture::AttachToMainLog();
        battle->SetEventProbe([this](const std::string& operation, const std::vector<int64_t>& arguments) {
            applied.push_back(operation);
            if (operation == "OnWeaponSwitched")
                switchedUnits.push_back(arguments.front());
        });
    }

    // The probe captures this fixture and must be gone before its members are.
    ~BattleQueue() override
    {
        battle->SetEventProbe(nullptr);
        battle->EndBattle();
        battle->ClearQueue();
    }

    // The clock has to move first, because the timers take over its time when they are executed.
    // Both are run: holds follow the game timer, locks the application timer.
    void Advance(int64_t milliseconds)
    {
        clock.AdvanceMilliseconds(milliseconds);
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetGameTimer()->Execute();
    }

    // One frame: the operations the replay applied in it.
    std::vector<std::string> Frame()
    {
        // Emptied first, so the result holds the operations of this frame and not those of earlier
        // ones.
        applied.clear();
        battle->Update();
        return applied;
    }

    int64_t GameNow() const { return Application::Instance()->GetGameTimer()->GetTime(); }

    // Members are constructed in the order of declaration, so the manual clock exists before the
    // controller is fetched.
    ManualClock clock;
    IntrusivePtr<LogCapture> capture;
    BattleController* battle { BattleController::Instance() };
    std::vector<std::string> applied;
    // Not emptied by Frame: it gathers the unit ids over the whole test.
    std::vector<int64_t> switchedUnits;
};

using Ops = std::vector<std::string>;

TEST_F(BattleQueue, AppliesOneMessagePerFrameInArrivalOrder)
{
    battle->QueueDatagram(WeaponSwitch(1));
    battle->QueueDatagram(WeaponSwitch(2));
    // Id 0 asks whether any message is queued; another id asks for that kind alone.
    EXPECT_TRUE(battle->HasQueuedDatagram(0));
    EXPECT_TRUE(battle->HasQueuedDatagram(kWeaponSwitched));
    EXPECT_FALSE(battle->HasQueuedDatagram(kMapItems));
    EXPECT_EQ(Frame(), Ops { "OnWeaponSwitched" });
    EXPECT_EQ(battle->GetQueueSize(), 1u);
    EXPECT_EQ(Frame(), Ops { "OnWeaponSwitched" });
    // With the queue empty a frame applies nothing.
    EXPECT_EQ(Frame(), Ops {});
    EXPECT_FALSE(battle->HasQueuedDatagram(0));
}

// Map marks hold the next message for 1000 ms and map items for 290. For the items, the switch
// queued behind them is still held at 289 ms and applied at 290.
TEST_F(BattleQueue, HoldsTheNextMessageUntilTheHoldTimeHasPassed)
{
    const struct {
        IntrusivePtr<DataGram> first;
        const char* operation;
        int64_t hold;
    } cases[] = {
        { MapMarks(), "OnMapMarks", 1000 },
        { MapItems(), "OnMapItemsUpdate", 290 },
    };
    for (const auto& c : cases) {
        battle->QueueDatagram(c.first);
        battle->QueueDatagram(WeaponSwitch(1));
        const Ops first = Frame();
        ASSERT_FALSE(first.empty());
        // Compares the first operation alone, as a message may cause further ones in the same
        // frame.
        EXPECT_EQ(first.front(), c.operation);
        EXPECT_EQ(battle->GetHoldUntil(), GameNow() + c.hold);
        EXPECT_EQ(Frame(), Ops {});
        Advance(c.hold - 1);
        EXPECT_EQ(Frame(), Ops {});
        Advance(1);
        EXPECT_EQ(Frame(), Ops { "OnWeaponSwitched" });
    }
}

// The handler is called directly, since the pending hold would keep a queued message back. Its own
// 290 ms end before the 1000 already set, so the later end stays.
TEST_F(BattleQueue, MapItemsNeverShortenAPendingHold)
{
    battle->HoldReplay(1000);
    const int64_t pending = battle->GetHoldUntil();
    battle->OnMapItemsUpdate({});
    EXPECT_EQ(battle->GetHoldUntil(), pending);
}

// These eight ids are taken from the queue without an operation or a warning, yet each uses up a
// frame. The switch behind them is therefore applied in the ninth.
TEST_F(BattleQueue, DropsTheIdsWithoutHandlerAFrameEach)
{
    const Bytes body(8, 1);
    for (uint16_t type : { 500, 505, 509, 514, 515, 516, 520, 528 })
        battle->QueueDatagram(Received(type, body));
    battle->QueueDatagram(WeaponSwitch(1));
    for (uint16_t type : { 500, 505, 509, 514, 515, 516, 520, 528 })
        EXPECT_EQ(Frame(), Ops {}) << type;
    EXPECT_EQ(Frame(), Ops { "OnWeaponSwitched" });
    EXPECT_EQ(capture->TextsFromLevel(LogLevelWarning.value), "");
}

TEST_F(BattleQueue, AMessageWithoutBodyIsLoggedAndSkipped)
{
    // A message made from its id alone has no data stream. It logs a warning and uses up its
    // frame, and the queue goes on with the next one.
    battle->QueueDatagram(MakeCounted<DataGram>(kWeaponSwitched));
    battle->QueueDatagram(WeaponSwitch(1));
    EXPECT_EQ(Frame(), Ops {});
    EXPECT_TRUE(capture->ContainsAtLevel("Packet data is NULL - ignored", LogLevelWarning.value));
    EXPECT_EQ(Frame(), Ops { "OnWeaponSwitched" });
}

// Without a screen the message is not lost: it stays queued.
TEST_F(BattleQueue, NothingIsReplayedWithoutABattleScreen)
{
    battle->gameScreen = nullptr;
    battle->QueueDatagram(WeaponSwitch(1));
    EXPECT_EQ(Frame(), Ops {});
    EXPECT_EQ(battle->GetQueueSize(), 1u);
}

// The hold falls back to 0 while the message stays, so whoever wants an empty queue has to call
// ClearQueue as well.
TEST_F(BattleQueue, EndingTheBattleKeepsTheQueueAndDropsTheHold)
{
    battle->HoldReplay(1000);
    battle->QueueDatagram(WeaponSwitch(1));
    battle->EndBattle();
    EXPECT_EQ(battle->GetHoldUntil(), 0);
    EXPECT_EQ(battle->GetQueueSize(), 1u);
}

// Goes through the client, which passes battle messages to the queue while a battle runs. The
// result pauses incoming messages as soon as it arrives, long before its turn in the replay. Three
// frames apply the switches in order, the result is then the oldest entry, and the pause still
// stands.
TEST_F(BattleQueue, TheBattleResultPausesIncomingWhileTheMessagesBeforeItReplay)
{
    GameClient* client = GameClient::Instance();
    for (int64_t unit : { 1, 2, 3 })
        client->Dispatch(WeaponSwitch(unit));
    client->Dispatch(Received(kMessageBattleResult, Bytes(4, 0)));
    EXPECT_TRUE(client->IsIncomingPaused());
    EXPECT_TRUE(battle->HasQueuedDatagram(kMessageBattleResult));
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(Frame(), Ops { "OnWeaponSwitched" });
    EXPECT_EQ(switchedUnits, (std::vector<int64_t> { 1, 2, 3 }));
    ASSERT_EQ(battle->GetQueueSize(), 1u);
    EXPECT_EQ(battle->GetOldestQueued()->type, kMessageBattleResult);
    EXPECT_TRUE(client->IsIncomingPaused());
}

// With the battle over, the message goes to the ordinary handlers. None is registered for 519, so
// it ends as an unknown command in the log.
TEST_F(BattleQueue, AMessageAfterTheBattleEndedIsHandledAsAnOrdinaryOne)
{
    battle->EndBattle();
    GameClient::Instance()->Dispatch(WeaponSwitch(1));
    EXPECT_FALSE(battle->HasQueuedDatagram(0));
    EXPECT_TRUE(capture->Contains("Client: unknown command: 519"));
}

TEST_F(BattleQueue, TheCountPerIdFollowsQueueingReplayAndClearing)
{
    battle->QueueDatagram(MapItems());
    battle->QueueDatagram(WeaponSwitch(1));
    battle->QueueDatagram(MapItems());
    EXPECT_TRUE(battle->HasQueuedDatagram(kMapItems));
    // Takes the first map items; the second one must still be counted.
    Frame();
    EXPECT_TRUE(battle->HasQueuedDatagram(kMapItems)) << "one of two taken";
    // The first map items hold the replay, so their time has to pass before the next two frames
    // can take the switch and the second map items.
    Advance(BattleController::kMapItemsHoldMs);
    Frame();
    Frame();
    EXPECT_FALSE(battle->HasQueuedDatagram(kMapItems));
    EXPECT_FALSE(battle->HasQueuedDatagram(kWeaponSwitched));
    EXPECT_FALSE(battle->HasQueuedDatagram(0));

    battle->QueueDatagram(WeaponSwitch(2));
    battle->ClearQueue();
    EXPECT_FALSE(battle->HasQueuedDatagram(kWeaponSwitched));
}

TEST_F(BattleQueue, TheCountPerIdFollowsTheOldestDroppedOnOverflow)
{
    // One message object is queued again and again, which works here because none of them is
    // replayed.
    const IntrusivePtr<DataGram> filler = WeaponSwitch(1);
    battle->QueueDatagram(MapItems());
    // Starts at 1 because the map items already take one place: the queue is then exactly full,
    // and one more message pushes out the oldest.
    for (size_t i = 1; i < BattleController::kMaxQueuedMessages; ++i)
        battle->QueueDatagram(filler);
    EXPECT_TRUE(battle->HasQueuedDatagram(kMapItems));
    battle->QueueDatagram(filler);
    EXPECT_FALSE(battle->HasQueuedDatagram(kMapItems));
    EXPECT_EQ(battle->GetQueueSize(), BattleController::kMaxQueuedMessages);
}

TEST_F(BattleQueue, AnIdOutsideTheBattleRangeIsNotQueued)
{
    // 499 and 529 are the neighbours of the range. 500 and 528 lie inside it and are queued in the
    // test of the ids without handler.
    for (uint16_t type : { 0, 499, 529, 1000 }) {
        battle->QueueDatagram(Received(type, Bytes(2, 0)));
        EXPECT_FALSE(battle->HasQueuedDatagram(type)) << type;
    }
    EXPECT_EQ(battle->GetQueueSize(), 0u);
    EXPECT_TRUE(capture->ContainsAtLevel("message 529 is no battle message - not queued", LogLevelWarning.value));
}

TEST_F(BattleQueue, AHeldGameTimerStopsTheReplayButNotTheLocks)
{
    battle->QueueDatagram(MapMarks());
    battle->QueueDatagram(WeaponSwitch(1));
    battle->LockActions(300);
    battle->LockInventory(300);
    EXPECT_EQ(Frame(), Ops { "OnMapMarks" });
    // From here the game timer stands still. The 1000 ms that pass do not end the hold of the map
    // marks, but they do end the two locks of 300.
    Application::Instance()->GetGameTimer()->SetRunning(false);
    Advance(1000);
    EXPECT_EQ(Frame(), Ops {});
    EXPECT_FALSE(battle->AreActionsLocked());
    EXPECT_FALSE(battle->IsInventoryLocked());
    Application::Instance()->GetGameTimer()->SetRunning(true);
    // The game timer runs again, and the full hold has to pass in game time.
    Advance(BattleController::kMapMarksHoldMs);
    EXPECT_EQ(Frame(), Ops { "OnWeaponSwitched" });
}

// A lock of 500 ms still holds at 499 and is off at 500. A length of 0 or below locks nothing.
TEST_F(BattleQueue, TheLocksAreOffExactlyAtTheirDeadline)
{
    const struct {
        int32_t lockMs;
        int64_t after;
        bool locked;
    } cases[] = {
        { 500, 0, true },
        { 500, 499, true },
        { 500, 500, false },
        { 0, 0, false },
        { -100, 0, false },
    };
    for (const auto& c : cases) {
        battle->LockActions(c.lockMs);
        battle->LockInventory(c.lockMs);
        Advance(c.after);
        EXPECT_EQ(battle->AreActionsLocked(), c.locked) << c.lockMs << " after " << c.after;
        EXPECT_EQ(battle->IsInventoryLocked(), c.locked) << c.lockMs << " after " << c.after;
    }
}

// The request locks actions and inventory for 7000 ms: on at 6999, off at 7000.
TEST_F(BattleQueue, ActingOnAnObjectLocksBothUntilAShorterActionLockReplacesIt)
{
    constexpr int64_t kUnit = 41;
    GameClient::Instance()->ownPlayer = MakeCounted<Player>();
    GameClient::Instance()->ownPlayer->unitIds = { kUnit, 0, 0 };
    SendBattleAction515(kUnit, 9);
    Advance(6999);
    EXPECT_TRUE(battle->AreActionsLocked());
    EXPECT_TRUE(battle->IsInventoryLocked());
    Advance(1);
    EXPECT_FALSE(battle->AreActionsLocked());
    EXPECT_FALSE(battle->IsInventoryLocked());

    SendBattleAction515(kUnit, 9);
    Advance(100);
    // A later action lock replaces the longer one. Set at 100 ms for 500, it ends at 600, while
    // the inventory lock still has 6400 ms to go.
    battle->LockActions(500);
    Advance(500);
    EXPECT_FALSE(battle->AreActionsLocked());
    EXPECT_TRUE(battle->IsInventoryLocked());
    // The client is a singleton, so the player made here is taken out again.
    GameClient::Instance()->ownPlayer = nullptr;
}

// Ending the battle sets both deadlines to 0 instead of letting them run out.
TEST_F(BattleQueue, TheLocksAreOffAfterTheBattleEnded)
{
    battle->LockActions(1000);
    battle->LockInventory(1000);
    battle->EndBattle();
    EXPECT_EQ(battle->GetActionLockUntil(), 0);
    EXPECT_EQ(battle->GetInventoryLockUntil(), 0);
    EXPECT_FALSE(battle->AreActionsLocked());
}

TEST_F(BattleQueue, ClosingTheUnitInventoryLocksActions)
{
    battle->LockActions(5000);
    auto screen = MakeCounted<UnitInventoryScreen>(1);
    EXPECT_TRUE(battle->AreActionsLocked());
    // Dropping the reference destroys the screen, and that sets a new action lock of 500 ms in
    // place of the 5000 still pending. Creating the screen left the lock alone.
    screen = nullptr;
    EXPECT_EQ(battle->GetActionLockUntil(), Application::Instance()->GetTimer()->GetTime() + 500);
    Advance(499);
    EXPECT_TRUE(battle->AreActionsLocked());
    Advance(1);
    EXPECT_FALSE(battle->AreActionsLocked());
}

} // namespace
