/*
 * Feeds tables of texts to the lenient text conversions and compares each result, printing the
 * text when one differs. Text with no leading number is expected to give 0, and an unknown word
 * false.
 */
#include "core/util/NumberParsing.h"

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
    const Case cases[] = { { "12abc", 12 }, { "abc", 0 }, { "", 0 }, { "  -45", -45 }, { "+7", 7 }, { "3.9", 3 } };
    for (const Case& c : cases)
        EXPECT_EQ(StringToInt(c.text), c.value) << c.text;
}

TEST(TextConversion, NarrowAndWideIntegers)
{
    struct Case {
        const char* text;
        int16_t shortValue;
        int8_t byteValue;
        int64_t longValue;
    };
    // The narrow results are the low bits of the wide value, with no clamping: 70000 is 0x11170,
    // so the short is 0x1170 = 4464 and the byte 0x70 = 112. For 300, 0x12C leaves 0x2C = 44.
    const Case cases[] = {
        { "300", 300, 44, 300 },
        { "70000", 4464, 112, 70000 },
        { "-1", -1, -1, -1 },
        { " 12abc", 12, 12, 12 },
        { "abc", 0, 0, 0 },
        { "9000000000", 0x1A00, 0, 9'000'000'000 },
        { "-9223372036854775808", 0, 0, INT64_MIN },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringToShort(c.text), c.shortValue) << c.text;
        EXPECT_EQ(StringToByte(c.text), c.byteValue) << c.text;
        EXPECT_EQ(StringToInt64(c.text), c.longValue) << c.text;
    }
}

}
