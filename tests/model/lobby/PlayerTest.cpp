/*
 * Checks the state rules of a lobby player: construction, unit lookup, grades derived from game
 * counters, clan membership, clamped and wrapping numbers, and levels. Each test builds its own
 * Player, so nothing carries over between tests. Public fields are often written directly to reach
 * a starting state, and a method is then called on it. Inside the clan, setter and experience
 * tests the order of calls matters, because later checks build on what earlier calls left.
 */
#include "core/util/FileTime.h"
#include "model/lobby/Player.h"

#include <gtest/gtest.h>

namespace {

Player WithGames(int32_t won, int32_t lost, int32_t quit)
{
    Player player;
    player.counters[Player::kCounterGamesWon] = won;
    player.counters[Player::kCounterGamesLost] = lost;
    player.counters[Player::kCounterGamesQuit] = quit;
    return player;
}

TEST(Player, FindUnitIndex)
{
    Player player;
    player.unitIds = { 11, 0, 33 };
    struct Case {
        int64_t unitId;
        int32_t index;
    };
    // The stored 0 at index 1 is an empty place, so looking up unit 0 must give -1 and not 1.
    const Case cases[] = { { 11, 0 }, { 33, 2 }, { 0, -1 }, { 22, -1 } };
    for (const Case& c : cases)
        EXPECT_EQ(player.FindUnitIndex(c.unitId), c.index) << c.unitId;
}

TEST(Player, ConstructionStartsAtLevel1AndNotesTheMoment)
{
    // Two readings of the same clock enclose the construction, so the creation time can be checked
    // without knowing its exact value.
    const int64_t before = GetFileTimeNow(true);
    Player male;
    Player female(7, "Wren", false);
    const int64_t after = GetFileTimeNow(true);
    EXPECT_EQ(male.level, 1);
    EXPECT_EQ(male.flags, Player::kFlagMale);
    EXPECT_EQ(female.flags, 0);
    EXPECT_EQ(female.GetNick(), "Wren");
    EXPECT_EQ(female.extraValue, 7);
    EXPECT_GE(male.times[Player::kTimeCreated], before);
    EXPECT_LE(male.times[Player::kTimeCreated], after);
    EXPECT_EQ(male.times[Player::kTimeClanChange], 0);
}

TEST(Player, Grades)
{
    struct Case {
        const char* name;
        int32_t won;
        int32_t lost;
        int32_t quit;
        int32_t penalty;
        int32_t rating;
    };
    // The penalty divides quits by losses, with at least 100 as divisor: 6 / 100 = 0.06, 10 / 200
    // = 0.05. The first row would also reach 0.05, so 5 quits are exempt by count and not by
    // ratio. Quits don't count as games for the rating, and the penalty is subtracted without a
    // floor, so 1 - 9 stays -8.
    const Case cases[] = {
        { "5 quits carry no penalty", 0, 40, 5, 0, 1 },
        { "quits without losses carry none", 30, 0, 50, 0, 1 },
        { "6 of at least 100 is 0.06", 0, 20, 6, 1, 1 - 1 },
        { "0.7 and more is the last grade", 0, 300, 250, 9, 1 - 9 },
        { "0.05 is the first grade exactly", 0, 200, 10, 1, 1 - 1 },
        { "no games", 0, 0, 0, 0, 0 },
        { "19 games", 19, 0, 0, 0, 0 },
        { "20 games without a win", 0, 20, 0, 0, 1 },
        { "60 games, a third won", 20, 40, 0, 0, 2 },
        { "60 games, four ninths won", 27, 33, 0, 0, 3 },
        { "grade 3 with penalty 5", 27, 33, 30, 5, 3 - 5 },
        { "10000 games, five sevenths won", 7143, 2857, 0, 0, 19 },
    };
    for (const Case& c : cases) {
        const Player player = WithGames(c.won, c.lost, c.quit);
        EXPECT_EQ(player.GetPenaltyGrade(), c.penalty) << c.name;
        EXPECT_EQ(player.GetRatingGrade(), c.rating) << c.name;
    }
}

TEST(Player, ClanChangesClearTheRankAndTheClanCounter)
{
    Player clanless;
    // Written directly because SetClanRank refuses a rank without a clan.
    clanless.clanRank = 4;
    clanless.awards.counters[Player::kAwardClanCounter] = 9;
    clanless.SetClanId(0);
    EXPECT_EQ(clanless.clanRank, 0);
    EXPECT_EQ(clanless.awards.counters[Player::kAwardClanCounter], 0);
    EXPECT_EQ(clanless.times[Player::kTimeClanChange], 0) << "no change, no time";

    Player member;
    member.SetClanId(12);
    member.SetClanRank(3);
    member.awards.counters[Player::kAwardClanCounter] = 9;
    // A small known time shows whether the next call touches it: the same clan id must leave 5, a
    // different one must store a later moment.
    member.times[Player::kTimeClanChange] = 5;
    member.SetClanId(12);
    EXPECT_EQ(member.clanRank, 3);
    EXPECT_EQ(member.awards.counters[Player::kAwardClanCounter], 9);
    EXPECT_EQ(member.times[Player::kTimeClanChange], 5);
    member.SetClanId(13);
    EXPECT_EQ(member.clanRank, 0);
    EXPECT_EQ(member.awards.counters[Player::kAwardClanCounter], 0);
    EXPECT_GT(member.times[Player::kTimeClanChange], 5);
    member.SetClanId(0);
    member.SetClanRank(7);
    EXPECT_EQ(member.clanRank, 0) << "no rank without a clan";
}

TEST(Player, SettersAndCounters)
{
    Player player;
    player.AddFlags(0x0011);
    player.RemoveFlags(0x8001);
    EXPECT_EQ(player.flags, 0x0010);
    player.SetShortValue(2, 40);
    // The count itself is the first index past the end, and such a write is dropped.
    player.SetShortValue(Player::kShortValueCount, 41);
    EXPECT_EQ(player.shortValues[2], 40);
    player.counters[1] = 2'147'483'000;
    // The sum 2,147,484,000 is 353 above the 32-bit maximum, and taking off 2^32 gives
    // -2,147,483,296.
    player.AddCounter(1, 1000);
    EXPECT_EQ(player.counters[1], -2'147'483'296) << "a 32-bit counter wraps";
    player.AddCounter(Player::kCounterCount, 5);
    player.AddAbility(3, 2);
    // 2 - 5 would be -3 but stops at 0, and the entry stays in the map, as at() would throw
    // otherwise.
    player.AddAbility(3, -5);
    EXPECT_EQ(player.abilities->values.at(3), 0);
    player.changed = false;
    player.SetInfoMessage("");
    EXPECT_FALSE(player.changed) << "the same message changes nothing";
    player.SetInfoMessage("hi");
    EXPECT_EQ(player.GetInfoMessage(), "hi");
    EXPECT_TRUE(player.changed);
}

TEST(Player, ExperienceRaisesTheLevelUpTo50)
{
    // The rules' defaults: base 1200, factor 1.3; level 2 needs 1200 and level 3 needs 3960.
    Player player;
    // Zero and negative amounts must leave the total alone: if -5 counted, 1199 + 1 would miss the
    // 1200 needed below.
    EXPECT_FALSE(player.AddExperience(0));
    EXPECT_FALSE(player.AddExperience(-5));
    EXPECT_FALSE(player.AddExperience(1199));
    EXPECT_EQ(player.level, 1);
    EXPECT_TRUE(player.AddExperience(1));
    EXPECT_EQ(player.level, 2);
    EXPECT_EQ(player.counters[Player::kCounterExperience], 1200);
    // One call climbs from level 2 to the maximum, and the total of 2,000,001,200 still fits 32
    // bits.
    EXPECT_TRUE(player.AddExperience(2'000'000'000));
    EXPECT_EQ(player.level, Player::kMaxLevel);
}

}
