/*
 * Checks that player records, abilities, lock lists and prize notices are read from their wire
 * form field by field. Each test builds the bytes, reads them into an object and compares the
 * fields. Where the end of the record matters, it also checks that the stream stands exactly
 * there. A sample player with distinct values serves both the full record and the one without its
 * optional parts.
 */
#include "model/lobby/Player.h"
#include "model/lobby/PlayerLockList.h"
#include "model/lobby/PrizeNotify.h"
#include "support/LobbyWire.h"

#include <gtest/gtest.h>

namespace {

class PlayerRecord : public testing::Test {
protected:
    // The string length mode is a static switch, so it is set before a test reads its first
    // record.
    PlayerRecord() { BaseFile::ShortStringLengths = true; }
};

// A stream positioned at the start of the bytes.
IntrusivePtr<MemoryFile> Readable(const Bytes& bytes)
{
    IntrusivePtr<MemoryFile> stream = Stream(bytes);
    stream->Seek(0, BaseFile::kSeekBegin);
    return stream;
}

// Nearly all values differ from each other, so fields read in the wrong order show up. Each byte
// of the id is different, which also shows a wrong byte order.
Player SamplePlayer()
{
    Player player;
    player.id = 0x0102030405060708LL;
    player.abilities->values = { { 2, 7 }, { 11, 1 } };
    player.unitIds = { 11, 12, 13 };
    player.flags = 0x8010;
    player.locationId = 5;
    player.clanId = 77;
    player.clanRank = 3;
    player.SetNick("Kestrel");
    player.level = 14;
    player.infoMessage = "hello";
    player.affiliate = "aff";
    player.referrer = "ref1";
    // The three arrays count up from 1000, 20 and 300, so a value tells both its array and its
    // index.
    for (size_t i = 0; i < Player::kTimeCount; ++i)
        player.times[i] = 1000 + static_cast<int64_t>(i);
    for (size_t i = 0; i < Player::kShortValueCount; ++i)
        player.shortValues[i] = static_cast<uint16_t>(20 + i);
    for (size_t i = 0; i < Player::kCounterCount; ++i)
        player.counters[i] = static_cast<int32_t>(300 + i);
    player.awards.counters[0] = 9;
    // The largest 16-bit value, which would turn negative if it were read as signed.
    player.awards.counters[17] = 65535;
    player.awards.fresh[4] = true;
    player.addresses.entries[2] = { 0x0100007F, 4242 };
    player.extraValue = -5;
    return player;
}

TEST_F(PlayerRecord, ReadsEveryFieldInWireOrderAndStopsAtTheRecordsEnd)
{
    const Player sent = SamplePlayer();
    // The two flags put in the marks of new awards and the extra value, the optional parts of the
    // record.
    IntrusivePtr<MemoryFile> stream = Readable(PlayerWire(sent, true, true));
    Player read;
    read.Read(*stream);

    // Reading too little stops before the end, and reading too much sets the overrun mark. Both
    // checks are needed to know that the record ends where it should.
    EXPECT_EQ(stream->GetPosition(), stream->GetSize());
    EXPECT_FALSE(stream->HasOverrun());
    EXPECT_EQ(read.id, sent.id);
    EXPECT_EQ(read.abilities->values, sent.abilities->values);
    EXPECT_EQ(read.unitIds, sent.unitIds);
    EXPECT_EQ(read.flags, sent.flags);
    EXPECT_EQ(read.locationId, 5);
    EXPECT_EQ(read.clanId, 77);
    EXPECT_EQ(read.clanRank, 3);
    EXPECT_EQ(read.GetNick(), "Kestrel");
    EXPECT_EQ(read.level, 14);
    EXPECT_EQ(read.infoMessage, "hello");
    EXPECT_EQ(read.affiliate, "aff");
    EXPECT_EQ(read.referrer, "ref1");
    EXPECT_EQ(read.times, sent.times);
    EXPECT_EQ(read.shortValues, sent.shortValues);
    EXPECT_EQ(read.counters, sent.counters);
    EXPECT_EQ(read.awards.counters, sent.awards.counters);
    // True because of the single mark at index 4.
    EXPECT_TRUE(read.awards.HasNew());
    EXPECT_EQ(read.addresses.entries[2].ip, 0x0100007Fu);
    EXPECT_EQ(read.addresses.entries[2].time, 4242);
    EXPECT_EQ(read.extraValue, -5);
    // The counters start at 300, so 309 and 310 are those at index 9 and 10. Asking for kind 0
    // gives both together: 309 + 310 = 619.
    EXPECT_EQ(read.GetCoins(1), 309);
    EXPECT_EQ(read.GetCoins(2), 310);
    EXPECT_EQ(read.GetCoins(0), 619);
    // The result is a position in the list, not an id: 13 is the third of 11, 12 and 13. An id
    // that is not there gives -1.
    EXPECT_EQ(read.FindUnitIndex(13), 2);
    EXPECT_EQ(read.FindUnitIndex(14), -1);
}

TEST_F(PlayerRecord, AbsentMarksAndExtraValueKeepWhatTheRecordHeld)
{
    Player player;
    player.awards.fresh[4] = true;
    // Differs from the -5 of the sample, so the check below tells whether the value was kept.
    player.extraValue = 99;
    // Without the marks and the extra value the record is shorter. Reading must still end exactly
    // at its end and leave both fields as they were.
    IntrusivePtr<MemoryFile> stream = Readable(PlayerWire(SamplePlayer(), false, false));
    player.Read(*stream);
    EXPECT_EQ(stream->GetPosition(), stream->GetSize());
    EXPECT_TRUE(player.awards.fresh[4]);
    EXPECT_EQ(player.extraValue, 99);
    EXPECT_EQ(player.GetNick(), "Kestrel");
}

TEST_F(PlayerRecord, AbilitiesKeepTheLastAmountOfARepeatedTypeAndAddTheirBase)
{
    // A 16-bit count of 3, low byte first, then for each entry a byte for the type and a 16-bit
    // amount. Type 2 comes twice, with 4 and then 6, and the later amount replaces the earlier
    // one.
    IntrusivePtr<MemoryFile> stream = Readable(Concat({ { 3, 0 }, { 2, 4, 0 }, { 4, 1, 0 }, { 2, 6, 0 } }));
    AbilityStorage storage;
    // An ability held before reading. It must be gone afterwards, as reading replaces the whole
    // table.
    storage.values[9] = 1;
    storage.Read(*stream);
    EXPECT_EQ(storage.values, (std::map<int32_t, int16_t> { { 2, 6 }, { 4, 1 } }));
    // The stored amount is added to a base that depends on the type: 50 + 6 for type 2 and 20 + 1
    // for type 4. Type 11 is not held and gives 0.
    EXPECT_EQ(storage.GetValue(2), 56);
    EXPECT_EQ(storage.GetValue(4), 21);
    EXPECT_EQ(storage.GetValue(11), 0);
}

TEST_F(PlayerRecord, LockListReadsEachLockAndTotalsOnlyPositiveCosts)
{
    Wire wire;
    // The list's own value comes first, then a 16-bit number of locks.
    wire << int32_t { 500 } << uint16_t { 3 };
    const int32_t costs[] = { 40, 0, -7 };
    for (int32_t cost : costs)
        wire << int64_t { 1 } << int64_t { 2 } << int64_t { 30 } << int64_t { 20 } << uint16_t { 6 } << cost
             << WireText("spam");
    IntrusivePtr<MemoryFile> stream = Readable(wire.Get());
    PlayerLockList list;
    list.Read(*stream);

    EXPECT_EQ(stream->GetPosition(), stream->GetSize());
    EXPECT_EQ(list.value, 500);
    ASSERT_EQ(list.locks.size(), 3u);
    EXPECT_EQ(list.locks[0]->value1, 1);
    EXPECT_EQ(list.locks[0]->value2, 2);
    // On the wire the end time comes before the start time, so 30 is the end and 20 the start.
    EXPECT_EQ(list.locks[0]->endTime, 30);
    EXPECT_EQ(list.locks[0]->startTime, 20);
    EXPECT_EQ(list.locks[0]->kind, 6);
    EXPECT_EQ(list.locks[0]->text, "spam");
    // The costs are 40, 0 and -7. A plain sum would give 33, but negative costs are left out.
    EXPECT_EQ(list.GetTotalCost(), 40);
}

TEST_F(PlayerRecord, PrizeNoticeReadsItsTwentyEightBytes)
{
    Wire wire;
    // The sizes add up to 2 + 4 + 4 + 8 + 2 + 2 + 4 + 2 = 28 bytes. Negative numbers are put in
    // the signed 16-bit fields and 65000 in an unsigned one, so a wrong sign would show.
    wire << int16_t { -2 } << int32_t { 7 } << int32_t { 8 } << int64_t { 900 } << int16_t { -3 } << uint16_t { 65000 }
         << int32_t { 11 } << uint16_t { 12 };
    IntrusivePtr<MemoryFile> stream = Readable(wire.Get());
    PrizeNotify notice(PrizeNotify::kKindNone, 0, 0);
    notice.Read(*stream);
    EXPECT_EQ(stream->GetPosition(), 28);
    EXPECT_EQ(notice.kind, -2);
    EXPECT_EQ(notice.id, 7);
    EXPECT_EQ(notice.value, 8);
    EXPECT_EQ(notice.itemId, 900);
    EXPECT_EQ(notice.value2, -3);
    EXPECT_EQ(notice.value3, 65000);
    EXPECT_EQ(notice.value4, 11);
    EXPECT_EQ(notice.value5, 12);
}

}
