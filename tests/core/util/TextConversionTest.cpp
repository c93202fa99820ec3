/*
 * Checks conversions between text and plain values: ASCII lower-casing, yes/no words, comparison
 * of whole strings and integers of several widths to decimal text. The last test covers an index
 * mapping and two character sets instead.
 */
#include "client/NameTables.h"
#include "core/util/TextConversion.h"

#include <gtest/gtest.h>

namespace {

TEST(TextConversion, LowerCasingTouchesOnlyAsciiCapitals)
{
    EXPECT_EQ(ToLowerAscii("AbZ-09\xC0\xDF"), "abz-09\xC0\xDF");
    for (const char* text : { "TRUE", "Yes", "On", "1" })
        EXPECT_TRUE(ParseBool(text)) << text;
    for (const char* text : { "yes ", "2", "y", "", "\xD4\xC0" })
        EXPECT_FALSE(ParseBool(text)) << text;
}

TEST(TextConversion, StringEqualsComparesEveryByte)
{
    EXPECT_TRUE(StringEquals("abc", "abc"));
    EXPECT_FALSE(StringEquals("abc", "ab"));
    EXPECT_FALSE(StringEquals("Abc", "abc"));
    // The explicit length of 4 keeps the zero byte inside the string; a comparison that stopped
    // there would see "ab" on both sides.
    EXPECT_FALSE(StringEquals(std::string("ab\0c", 4), "ab"));
    EXPECT_FALSE(StringEquals("abc", nullptr));
}

TEST(TextConversion, NumbersToTextKeepTheirSignedness)
{
    EXPECT_EQ(UShortToString(65535), "65535");
    EXPECT_EQ(ShortToString(static_cast<int16_t>(0xFFFF)), "-1");
    EXPECT_EQ(ByteToString(255), "255");
    EXPECT_EQ(CharToString(static_cast<int8_t>(0xFF)), "-1");
    EXPECT_EQ(Int64ToString(INT64_MIN), "-9223372036854775808");
    // The argument's type picks the overload, hence the casts: a char prints as the number -56,
    // not as a character.
    EXPECT_EQ(ToString(static_cast<unsigned short>(65535)), "65535");
    EXPECT_EQ(ToString(static_cast<short>(-7)), "-7");
    EXPECT_EQ(ToString(static_cast<unsigned char>(200)), "200");
    EXPECT_EQ(ToString(static_cast<char>(-56)), "-56");
    EXPECT_EQ(ToString(9'000'000'000LL), "9000000000");
    EXPECT_EQ(ToString(INT32_MIN), "-2147483648");
    EXPECT_EQ(ToString(0), "0");
    EXPECT_EQ(IntToString(INT32_MAX), "2147483647");
}

}

TEST(TextConversion, RankTabsBecomeEvenTopCategories)
{
    // Only the indices 1 to 5 map to twice their value; those on either side give 0.
    const int32_t expected[] = { 0, 2, 4, 6, 8, 10, 0 };
    for (int32_t index = 0; index <= 6; ++index)
        EXPECT_EQ(IndexToEvenCount(index), expected[index]) << index;
    EXPECT_EQ(IndexToEvenCount(-1), 0);
    EXPECT_EQ(kLoginCharacters, std::string(kNickCharacters) + "@.");
}
