/*
 * Checks that five queues filled by the server stay within their limits, drop their oldest entry
 * and log one warning for a run of drops. One table drives the test: a row gives the message type,
 * a function that builds its body, one that puts the same entry in directly, and functions that
 * read the queue's size and oldest entry. An entry carries its index in a field that can be read
 * back, so the oldest index left tells how many were dropped. The queues are shared by the
 * process, so the fixture empties them first.
 */
#include "client/MessageReader.h"
#include "model/lobby/ClanBattleTagBlock.h"
#include "model/lobby/PlayerRequest.h"
#include "model/lobby/PrizeNotify.h"
#include "support/LobbyPeerFixture.h"
#include "support/LobbyTagWire.h"
#include "support/MessageDelivery.h"

#include <algorithm>

namespace {

// Entries sent beyond a full queue. Indexes 0, 1 and 2 are dropped, so this is also the index of
// the oldest one left.
constexpr int32_t kPastTheLimit = 3;

// The index is the text of the line, from which OldestChatLine parses it back.
Bytes ChatLine(int32_t index)
{
    return Concat({ WireText("Amy"), WireText(""), WireText(std::to_string(index)) });
}

Bytes PrizeNotice(int32_t index)
{
    Wire wire;
    wire << int16_t { 1 } << index << int32_t { 0 } << int64_t { 0 } << int16_t { 0 } << uint16_t { 0 } << int32_t { 0 }
         << uint16_t { 0 };
    return wire.Get();
}

// Trade requests go to the back of the queue, the others to the front.
Bytes Request(int32_t index)
{
    // The type alternates between 0 and 2 with the index, so entries join at both ends of the
    // queue and its order does not tell their age.
    Wire wire;
    wire << index << int64_t { 0 } << WireText("Amy") << uint16_t { 0 } << int32_t { index % 2 == 0 ? 0 : 2 }
         << int32_t { 60000 };
    return wire.Get();
}

Bytes WeaponSwitched(int32_t index)
{
    Wire wire;
    // Eight bytes, the width in which OldestReplayed reads it back.
    wire << int64_t { index };
    return wire.Get();
}

Bytes FameEntry(int32_t index)
{
    Wire wire;
    // The index goes into the entry's time, the field that OldestFame returns.
    wire << uint8_t { 1 } << int64_t { index } << uint16_t { 2 } << uint16_t { 0 } << uint8_t { 0 } << int16_t { 1 }
         << TagsWire({}) << TagsWire({});
    return wire.Get();
}

// A message as the client receives it: the body read from after the id.
IntrusivePtr<DataGram> Received(uint16_t type, const Bytes& body)
{
    return DataGramFromStream(DataGramToStream(Message(type, body)));
}

void PutChatLine(int32_t index)
{
    MessageQueue::Instance()->Push(MakeCounted<MSGData>("Amy", "", std::to_string(index)));
}

void PutPrizeNotice(int32_t index)
{
    PrizeNotifyQueue::Instance()->Push(MakeCounted<PrizeNotify>(1, index, 0));
}

void PutRequest(int32_t index)
{
    // The same alternation as in Request, so entries put in directly mix with delivered ones as if
    // all had been delivered.
    auto request = MakeCounted<PlayerRequest>(0, index % 2 == 0 ? 0 : 2);
    request->requestId = index;
    PlayerRequestQueue::Instance()->Add(request);
}

void PutWeaponSwitched(int32_t index)
{
    BattleController::Instance()->QueueDatagram(Received(519, WeaponSwitched(index)));
}

void PutFameEntry(int32_t index)
{
    auto entry = MakeCounted<ClanBattleTag>();
    entry->time = index;
    // The block must already exist; the readers below accept a null one, but this does not.
    GameClient::Instance()->clanBattles->Add(entry);
}

size_t ChatCount()
{
    return MessageQueue::Instance()->GetCount();
}

int64_t OldestChatLine()
{
    // Takes the line out of the queue, so the size has to be read before this is called.
    // OldestPrize does the same.
    IntrusivePtr<MSGData> line = MessageQueue::Instance()->Pop();
    return line ? std::stoll(line->text) : -1;
}

size_t PrizeCount()
{
    return PrizeNotifyQueue::Instance()->GetCount();
}

int64_t OldestPrize()
{
    IntrusivePtr<PrizeNotify> notice = PrizeNotifyQueue::Instance()->Pop();
    return notice ? notice->id : -1;
}

size_t RequestCount()
{
    return PlayerRequestQueue::Instance()->GetCount();
}

// The ids are the indexes, in order of coming.
int64_t OldestRequest()
{
    // The highest index delivered is the limit plus 2, so the search up to the limit plus 3 covers
    // them all. Ids rise in order of arrival, which makes the first one found the oldest, wherever
    // it stands in the queue.
    const int32_t last = static_cast<int32_t>(PlayerRequestQueue::kMaxRequests) + kPastTheLimit;
    for (int32_t id = 0; id <= last; ++id) {
        if (PlayerRequestQueue::Instance()->FindById(id))
            return id;
    }
    return -1;
}

size_t ReplayCount()
{
    return BattleController::Instance()->GetQueueSize();
}

int64_t OldestReplayed()
{
    IntrusivePtr<DataGram> oldest = BattleController::Instance()->GetOldestQueued();
    // An empty queue gives -1, which no index can equal.
    if (!oldest)
        return -1;
    MessageReader reader(oldest);
    int64_t unitId = 0;
    reader >> unitId;
    return unitId;
}

size_t FameCount()
{
    const IntrusivePtr<ClanBattleTagBlock>& fame = GameClient::Instance()->clanBattles;
    return fame ? fame->tags.size() : 0;
}

int64_t OldestFame()
{
    const IntrusivePtr<ClanBattleTagBlock>& fame = GameClient::Instance()->clanBattles;
    return fame && !fame->tags.empty() ? fame->tags.front()->time : -1;
}

class QueueLimits : public LobbyPeerFixture {
protected:
    QueueLimits()
    {
        // Entries left by other tests would count towards the limits and shift the oldest index.
        while (MessageQueue::Instance()->Pop()) { }
        PrizeNotifyQueue::Instance()->Clear();
        PlayerRequestQueue::Instance()->Clear();
        BattleController::Instance()->ClearQueue();
        client->Reset();
        Connect();
        EnterLobby();
    }

    ~QueueLimits() override
    {
        // The test switches the battle on for one row; later tests should find it idle, with
        // nothing waiting for replay.
        BattleController::Instance()->ClearQueue();
        BattleController::Instance()->SetRunning(false);
    }

    size_t CountWarnings(const std::string& start) const
    {
        return static_cast<size_t>(std::ranges::count_if(capture->GetEntries(), [&](const LogCapture::Entry& entry) {
            return entry.level == LogLevelWarning.value && entry.text.starts_with(start);
        }));
    }
};

TEST_F(QueueLimits, EveryQueueTheServerFillsKeepsItsLimitDroppingTheOldestWithOneWarning)
{
    // Both ways of filling must store the index in the same field, since the row's oldest function
    // cannot tell them apart. A new row has to keep to this.
    struct Case {
        const char* name;
        uint16_t type;
        Bytes (*body)(int32_t index);
        // Puts the entry of that index straight into the queue.
        void (*put)(int32_t index);
        bool inBattle;
        size_t limit;
        size_t (*count)();
        // The index of the oldest entry that the queue still holds.
        int64_t (*oldest)();
        const char* warning;
    };
    const Case cases[] = {
        { "chat lines", 204, ChatLine, PutChatLine, false, MessageQueue::kMaxLinesPerChannel, ChatCount,
            OldestChatLine, "MessageQueue: " },
        { "prize notices", 114, PrizeNotice, PutPrizeNotice, false, PrizeNotifyQueue::kMaxNotices, PrizeCount,
            OldestPrize, "PrizeNotifyQueue: " },
        { "player requests", 211, Request, PutRequest, false, PlayerRequestQueue::kMaxRequests, RequestCount,
            OldestRequest, "PlayerRequestQueue: " },
        { "battle replay", 519, WeaponSwitched, PutWeaponSwitched, true, BattleController::kMaxQueuedMessages,
            ReplayCount, OldestReplayed, "BattleController: " },
        { "clan fame entries", 120, FameEntry, PutFameEntry, false, ClanBattleTagBlock::kMaxEntries, FameCount,
            OldestFame, "ClanBattleTagBlock: " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Warnings are counted per case, so those of the case before must go.
        capture->Clear();
        BattleController::Instance()->SetRunning(c.inBattle);
        // All but one below the limit go straight in; the rest come from the server, the first of them up to the limit.
        const int32_t below = static_cast<int32_t>(c.limit) - 1;
        for (int32_t index = 0; index < below; ++index)
            c.put(index);
        // With a limit of 100, indexes 0 to 98 go straight in and 99 to 102 are delivered. 99
        // fills the queue without a drop; the next three push out 0, 1 and 2, leaving 100 entries
        // with 3 as the oldest.
        for (int32_t index = below; index <= below + kPastTheLimit; ++index)
            DeliverFrame(peer, *client, Message(c.type, c.body(index)));
        // The size comes first, as two of the oldest functions remove an entry. Three drops must
        // give one warning, not three.
        EXPECT_EQ(c.count(), c.limit);
        EXPECT_EQ(CountWarnings(c.warning), 1u);
        EXPECT_EQ(c.oldest(), kPastTheLimit);
    }
}

}
