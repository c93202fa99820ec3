/*
 * Checks the list of entered lines: what is kept, and how a cursor walks through it.
 */
#include "gui/InputHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(InputHistory, RepeatsAreKeptOnceAndTheCursorWalksBackAndForth)
{
    InputHistory history;
    std::string text = "untouched";
    EXPECT_FALSE(history.Previous(text));
    EXPECT_FALSE(history.Next(text));
    EXPECT_EQ(text, "untouched");

    history.Add("a");
    history.Add("a");
    history.Add("");
    history.Add("b");
    EXPECT_EQ(history.GetEntries(), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(history.GetCursor(), 1);
    std::vector<std::string> seen;
    // The first step back gives the newest line; at the oldest one, further steps succeed and
    // repeat it.
    for (int i = 0; i < 3 && history.Previous(text); ++i)
        seen.push_back(text);
    EXPECT_EQ(seen, (std::vector<std::string> { "b", "a", "a" }));
    EXPECT_TRUE(history.Next(text));
    EXPECT_EQ(text, "b");
    EXPECT_FALSE(history.Next(text));
    // Only a repeat of the line just before is dropped: "a" after "b" becomes a third entry, at
    // index 2.
    history.Add("a");
    EXPECT_EQ(history.GetCursor(), 2) << "a new line puts the cursor on it";
}

}
