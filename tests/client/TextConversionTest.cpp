/*
 * Checks that ToBool accepts four words in any case but no stray blanks, and that StringToInt
 * stops at the first character that does not belong to the number.
 */
#include "client/TextConversion.h"

#include <gtest/gtest.h>

namespace {

TEST(TextConversion, ToBoolAcceptsFourWordsInAnyCase)
{
    for (const char* text : { "1", "on", "yes", "true", "TRUE", "Yes", "On" })
        EXPECT_TRUE(ToBool(text)) << text;
    for (const char* text : { "", "0", "2", "y", "yes ", " true", "off", "\xC4\xC0" })
        EXPECT_FALSE(ToBool(text)) << text;
}

TEST(TextConversion, StringToIntReadsLeadingDigits)
{
    struct Case {
        const char* text;
        int32_t value;
    };
    // Text without leading digits gives 0 and not an error.
    const Case cases[] = { { "12abc", 12 }, { "abc", 0 }, { "", 0 }, { "  -45", -45 }, { "+7", 7 }, { "3.9", 3 } };
    for (const Case& c : cases)
        EXPECT_EQ(StringToInt(c.text), c.value) << c.text;
}

}
