/*
 * Checks how battle participants and their results are read from bytes, and how the turn manager
 * looks them up afterwards. The helpers write records field by field with explicit widths, nested
 * as on the wire: a count, then participants, each with a player and, if flagged, a result with
 * its awards. Each level is also read from shortened input, which must be reported as an overrun
 * or a false return.
 */
#include "model/world/GameResult.h"
#include "model/world/GameTurnManager.h"
#include "support/LobbyWire.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

// Seeks to the start, so that reading begins at byte 0 wherever Stream left the position.
IntrusivePtr<MemoryFile> Rewound(const Bytes& bytes)
{
    IntrusivePtr<MemoryFile> stream = Stream(bytes);
    stream->Seek(0, BaseFile::kSeekBegin);
    return stream;
}

// The braces fix the width of each field, and the reader depends on those widths:
// 2+2+4+4+4+1+1+4+8+1+2+2+4 = 39 bytes. The float is sent as its 32 bits.
Bytes ResultBytes()
{
    Wire wire;
    wire << uint16_t { 3 } << uint16_t { 1 } << int32_t { 250 } << int32_t { 400 } << int32_t { 5 } << uint8_t { 1 }
         << uint8_t { 7 } << int32_t { 1200 } << int64_t { 91000 } << uint8_t { 10 } << uint16_t { 11 }
         << int16_t { -40 } << std::bit_cast<uint32_t>(13.5f);
    return wire.Get();
}

Bytes ItemBytes(int64_t playerId, uint8_t team, int8_t index, int64_t unitId, bool withResult)
{
    Player player;
    player.id = playerId;
    // Unused unit slots hold 0, so a lookup for unit 0 must not match them.
    player.unitIds = { unitId, 0, 0 };
    player.SetNick("p" + std::to_string(playerId));
    Wire wire;
    wire << int8_t { -1 } << team << index << uint32_t { 30000 } << int8_t { -7 } << PlayerWire(player)
         << static_cast<uint8_t>(withResult ? 1 : 0);
    if (withResult) {
        wire << ResultBytes();
        // Counter n is stored at index n - 1, so index 17 holds 18.
        for (uint16_t counter = 1; counter <= 18; ++counter)
            wire << counter;
        wire << uint8_t { 0 };
    }
    return wire.Get();
}

class Participants : public testing::Test {
protected:
    // A static switch of BaseFile, set before a test body writes or reads the nick strings.
    Participants() { BaseFile::ShortStringLengths = true; }
};

TEST_F(Participants, ResultsReadThirtyNineBytesInOrder)
{
    Bytes bytes = ResultBytes();
    ASSERT_EQ(bytes.size(), static_cast<size_t>(GameResult::kRecordSize));
    GameResult result;
    IntrusivePtr<MemoryFile> stream = Rewound(bytes);
    ReadGameResult(*stream, result);
    EXPECT_FALSE(stream->HasOverrun());
    EXPECT_EQ(result.unitsKilled, 3);
    EXPECT_EQ(result.damageGiven, 400);
    EXPECT_EQ(result.experience, 1200);
    EXPECT_EQ(result.elapsed, 91000);
    EXPECT_EQ(result.expModifier, 11);
    EXPECT_EQ(result.money, -40);
    EXPECT_EQ(result.value13, 13.5f);
    struct Case {
        int32_t outcome;
        bool win;
        bool loss;
        bool aborted;
    };
    // Only 1 is a win and 2 a loss. Other values, here 0 and 3, count as aborted.
    const Case cases[] = { { 1, true, false, false }, { 2, false, true, false }, { 0, false, false, true },
        { 3, false, false, true } };
    for (const Case& test : cases) {
        result.outcome = test.outcome;
        EXPECT_EQ(result.IsWin(), test.win);
        EXPECT_EQ(result.IsLoss(), test.loss);
        EXPECT_EQ(result.IsAborted(), test.aborted);
    }
    GameResult cut;
    // The temporary stream lives until the end of the whole expression, so the returned reference
    // can still be asked about the overrun.
    EXPECT_TRUE(ReadGameResult(*Rewound(Bytes(bytes.begin(), bytes.end() - 1)), cut).HasOverrun());
}

TEST_F(Participants, AParticipantReadsItsPlayerAndTheResultWhenOneFollows)
{
    PlayerItem item;
    ASSERT_TRUE(item.Read(*Rewound(ItemBytes(40, 2, -3, 400, true))));
    EXPECT_EQ(item.byte1, -1);
    EXPECT_EQ(item.team, 2);
    EXPECT_EQ(item.index, -3);
    EXPECT_EQ(item.timeLeft, 30000u);
    EXPECT_EQ(item.value, -7);
    EXPECT_EQ(item.player->id, 40);
    EXPECT_EQ(item.player->GetNick(), "p40");
    EXPECT_EQ(item.result.experience, 1200);
    EXPECT_EQ(item.awards.counters[17], 18);

    PlayerItem bare;
    // With the flag at 0 nothing follows the player, and result and awards keep their zero
    // defaults.
    ASSERT_TRUE(bare.Read(*Rewound(ItemBytes(41, 1, 0, 0, false))));
    EXPECT_EQ(bare.result.experience, 0);
    EXPECT_EQ(bare.awards.counters[0], 0);

    Bytes whole = ItemBytes(40, 2, -3, 400, true);
    // Eight bytes come before the player, so 5 stops inside timeLeft and 30 lies beyond them. The
    // last length drops only the byte after the counters, which is required too.
    for (size_t length : { size_t { 0 }, size_t { 5 }, size_t { 30 }, whole.size() - 1 }) {
        PlayerItem cut;
        EXPECT_FALSE(cut.Read(*Rewound(Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length)))))
            << length;
    }
}

TEST_F(Participants, TheTurnManagerFindsParticipantsByPlayerUnitIndexAndTeam)
{
    Wire wire;
    wire << int16_t { 3 } << ItemBytes(40, 1, 0, 400, true) << ItemBytes(50, 2, 1, 500, false)
         << ItemBytes(60, 1, 2, 600, false);
    GameTurnManager turns(*Rewound(wire.Get()));
    ASSERT_EQ(turns.GetPlayers().size(), 3u);
    EXPECT_EQ(turns.FindPlayer(50)->index, 1);
    EXPECT_EQ(turns.FindPlayer(70), nullptr);
    EXPECT_EQ(turns.FindPlayerByUnit(600)->player->id, 60);
    EXPECT_EQ(turns.FindPlayerByUnit(0), nullptr);
    EXPECT_EQ(turns.FindPlayerByIndex(2)->player->id, 60);
    EXPECT_FALSE(turns.IsSingleTeam());

    GameTurnManager::PlayerList list;
    turns.GetTeamPlayers(1, list);
    turns.GetTeamPlayers(1, list);
    // Team 1 has players 40 and 60, so two calls give 40, 60, 40, 60, and index 2 is 40 again.
    ASSERT_EQ(list.size(), 4u) << "appends without clearing";
    EXPECT_EQ(list[2]->player->id, 40);
    list.clear();
    // Team 0 selects everyone, whatever their team.
    turns.GetTeamPlayers(0, list);
    EXPECT_EQ(list.size(), 3u);

    EXPECT_TRUE(turns.ClearTimeLeft(40));
    EXPECT_EQ(turns.FindPlayer(40)->timeLeft, 0u);
    EXPECT_FALSE(turns.ClearTimeLeft(70));
    EXPECT_TRUE(turns.RemovePlayer(50));
    EXPECT_FALSE(turns.RemovePlayer(50));
    // Player 50 was the only member of team 2, so just team 1 is left.
    EXPECT_TRUE(turns.IsSingleTeam());
}

TEST_F(Participants, CountsAndCutListsReadCleanly)
{
    GameTurnManager empty;
    EXPECT_TRUE(empty.IsSingleTeam());
    Wire negative;
    // A negative count reads as an empty list and succeeds. The participant behind it is not read.
    negative << int16_t { -2 } << ItemBytes(40, 1, 0, 400, false);
    EXPECT_TRUE(empty.Read(*Rewound(negative.Get())));
    EXPECT_TRUE(empty.GetPlayers().empty());

    Wire one;
    one << int16_t { 1 } << ItemBytes(40, 1, 0, 400, false);
    EXPECT_TRUE(empty.Read(*Rewound(one.Get())));
    EXPECT_TRUE(empty.IsSingleTeam());

    Wire cut;
    // The count promises two participants but only one follows. Read fails, and the list holds one
    // entry, not that one added to the entry from the read before.
    cut << int16_t { 2 } << ItemBytes(40, 1, 0, 400, false);
    EXPECT_FALSE(empty.Read(*Rewound(cut.Get())));
    EXPECT_EQ(empty.GetPlayers().size(), 1u);
}

}
