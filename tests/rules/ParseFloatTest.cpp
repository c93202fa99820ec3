/*
 * Checks that ParseFloat skips leading blanks, ignores trailing text and gives zero without a
 * number: " -1.5e1x" is -15.
 */
#include "rules/GameRules.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseFloat, ReadsTheLeadingNumber)
{
    struct Case {
        const char* text;
        float value;
    };
    const Case cases[] = { { "0.75", 0.75f }, { " -1.5e1x", -15.0f }, { "abc", 0.0f }, { "", 0.0f }, { "3", 3.0f } };
    for (const Case& c : cases)
        EXPECT_EQ(ParseFloat(c.text), c.value) << c.text;
}

}
