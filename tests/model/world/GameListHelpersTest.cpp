/*
 * Checks how players are dealt over teams and how percent signs are replaced in texts.
 */
#include "model/world/GameListHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(GameListHelpers, PlayersAreDealtRoundRobin)
{
    const struct {
        int8_t players;
        int8_t teams;
        TeamCounters counters;
        int32_t next;
    } cases[] = {
        { 7, 3, { 3, 2, 2 }, 1 },
        { 6, 3, { 2, 2, 2 }, 0 },
        { 12, 12, { 2, 2, 1, 1, 1, 1, 1, 1, 1, 1 }, 2 },
        { 12, 10, { 2, 2, 1, 1, 1, 1, 1, 1, 1, 1 }, 2 },
        { -1, 3, {}, 0 },
        { 0, 3, {}, 0 },
        { 4, 0, { 4 }, 0 },
        { 3, -5, { 3 }, 0 },
        { 127, 1, { 127 }, 0 },
    };
    for (const auto& c : cases) {
        TeamCounters counters;
        // Starts from nines so that entries left unwritten would show. Seven players over three
        // teams give 3, 2, 2 and next index 1; team counts are held to between one and ten.
        counters.fill(9);
        EXPECT_EQ(DistributeOverTeams(c.players, c.teams, counters), c.next) << int(c.players) << " " << int(c.teams);
        EXPECT_EQ(counters, c.counters) << int(c.players) << " " << int(c.teams);
    }
}

TEST(GameListHelpers, PercentSignsBecomeQuestionMarks)
{
    EXPECT_EQ(StripPercentSigns("100% %s fun"), "100? ?s fun");
    EXPECT_EQ(StripPercentSigns(""), "");
}

}
