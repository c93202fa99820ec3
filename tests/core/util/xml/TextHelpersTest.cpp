/*
 * Pins down the text helpers of the XML code with tables of inputs and expected results: splitting
 * into lines, replacing substrings, filtering characters and turning UTF-8 into single bytes. The
 * helpers are plain functions, and the cases do not depend on each other.
 */
#include "core/util/xml/TextHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(TextHelpers, SplitLines)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // A line feed takes a carriage return on either side into the same break, so "\r\n\r" is one
    // break, while two carriage returns alone are two. A break at the end leaves an empty last
    // line, and an empty text is one empty line.
    const Case cases[] = {
        { "a\nb", { "a", "b" } },
        { "a\n", { "a", "" } },
        { "", { "" } },
        { "a\r\n\rb", { "a", "b" } },
        { "a\r\rb", { "a", "", "b" } },
        { "a\n\rb\r\nc\rd", { "a", "b", "c", "d" } },
        { "host.example\r\n7000\r\n", { "host.example", "7000", "" } },
    };
    for (const Case& test : cases) {
        std::vector<std::string> lines { "stale" };
        SplitLines(test.text, lines);
        EXPECT_EQ(lines, test.lines) << testing::PrintToString(test.text);
    }
}

TEST(TextHelpers, ReplaceAllWorksBackwards)
{
    struct Case {
        std::string text, find, replacement, result;
    };
    // Text formed by a replacement is not matched again: in "\r\r\n" the last two characters
    // become "\n", and the "\r\n" that results stays. An empty search string changes nothing.
    const Case cases[] = {
        { "a&b&c", "&", "&amp;", "a&amp;b&amp;c" },
        { "a&amp;b&amp;", "&amp;", "&", "a&b&" },
        { "aaaa", "aa", "a", "aa" },
        { "\r\r\n", "\r\n", "\n", "\r\n" },
        { "abc", "", "x", "abc" },
        { "", "a", "b", "" },
    };
    for (const Case& test : cases) {
        std::string text = test.text;
        ReplaceAll(text, test.find, test.replacement);
        EXPECT_EQ(text, test.result) << testing::PrintToString(test.text);
    }
}

TEST(TextHelpers, FilterChars)
{
    // With an empty list, control characters such as tab and line feed go and bytes above 0x7F
    // stay. With a list, just the listed characters stay.
    EXPECT_EQ(FilterChars("Ab\tc", ""), "Abc");
    EXPECT_EQ(FilterChars("Abc", "bc"), "bc");
    EXPECT_EQ(FilterChars("\xC0\xE1\n", ""), "\xC0\xE1");
    EXPECT_EQ(FilterChars("", "abc"), "");
}

TEST(TextHelpers, DecodeUtf8)
{
    // Two bytes become one: 0xC3 gives 3 << 6 = 0xC0, 0xA9 adds 0x29, together 0xE9. A length of
    // -1 reads up to the terminator.
    EXPECT_EQ(DecodeUtf8("\xC3\xA9", 2), "\xE9");
    EXPECT_EQ(DecodeUtf8("a\xC3\xA9z", -1), "a\xE9z");
    EXPECT_EQ(DecodeUtf8("\x80x", 2), "?x");
    EXPECT_EQ(DecodeUtf8("\xF0\x9F\x98\x80", 4), "?");
    EXPECT_EQ(DecodeUtf8("\xE2\x82z", 2).size(), 1u); // a cut sequence stops at the end of the input
}

}
