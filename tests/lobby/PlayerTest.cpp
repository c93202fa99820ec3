/*
 * Checks that a unit id gives its index, and that 0 gives -1 although the list holds a 0.
 */
#include "lobby/Player.h"

#include <gtest/gtest.h>

namespace {

TEST(Player, FindUnitIndex)
{
    Player player;
    player.unitIds = { 11, 0, 33 };
    struct Case {
        int64_t unitId;
        int32_t index;
    };
    const Case cases[] = { { 11, 0 }, { 33, 2 }, { 0, -1 }, { 22, -1 } };
    for (const Case& c : cases)
        EXPECT_EQ(player.FindUnitIndex(c.unitId), c.index) << c.unitId;
}

}
