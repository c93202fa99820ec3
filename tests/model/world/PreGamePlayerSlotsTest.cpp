/*
 * Checks that a team counts as occupied once at least one of its slots holds a player.
 */
#include "model/world/PreGamePlayerSlots.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PreGamePlayerSlots, CountOccupiedTeams)
{
    struct Case {
        const char* name;
        TeamCounters layout;
        std::vector<int32_t> taken;
        std::vector<int32_t> closed;
        uint8_t teams;
    };
    // The layout lists team sizes, and slots are dealt out in that order. With { 2, 2, 2 } slots 2
    // and 3 are both in the second team, while 0 and 5 are in the first and third. A closed slot
    // adds nothing.
    const Case cases[] = {
        { "all open", { 2, 2, 2 }, {}, {}, 0 },
        { "two of one team", { 2, 2, 2 }, { 2, 3 }, {}, 1 },
        { "one in each of two teams", { 2, 2, 2 }, { 0, 5 }, { 1 }, 2 },
        { "a taken slot outside every team", { 2, 2 }, { 0, 7 }, {}, 1 },
        { "one a team", { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 }, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, {}, 10 },
    };
    for (const Case& c : cases) {
        PreGamePlayerSlots slots;
        for (int32_t slot : c.taken)
            slots.state[static_cast<size_t>(slot)] = PreGamePlayerSlots::kStatePlayer;
        for (int32_t slot : c.closed)
            slots.state[static_cast<size_t>(slot)] = PreGamePlayerSlots::kStateClosed;
        EXPECT_EQ(slots.CountOccupiedTeams(c.layout), c.teams) << c.name;
    }
}

}
