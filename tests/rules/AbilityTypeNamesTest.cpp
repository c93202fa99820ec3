/*
 * Checks that ability type names map to their numbers by exact comparison, with -1 for empty,
 * differently cased, padded or unlisted names.
 */
#include "rules/AbilityTypeNames.h"

#include <gtest/gtest.h>

namespace {

TEST(AbilityTypeNames, FindAbilityTypeComparesExactly)
{
    struct Case {
        const char* name;
        int32_t type;
    };
    const Case cases[] = { { "equipmemo", 0 }, { "friend", 3 }, { "clanpower5", 18 }, { "", -1 }, { "Friend", -1 },
        { "friend ", -1 }, { "clanpower6", -1 } };
    for (const Case& c : cases)
        EXPECT_EQ(FindAbilityType(c.name), c.type) << c.name;
}

}
