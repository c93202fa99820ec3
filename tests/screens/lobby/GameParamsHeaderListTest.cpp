/*
 * Checks the order, lookup and removal of game headers in the list, which stays sorted as headers
 * are added and keeps one header for each id.
 */
#include "screens/lobby/GameParamsHeaderList.h"

#include <gtest/gtest.h>

namespace {

IntrusivePtr<GameParamsHeader> Game(int64_t id, uint16_t flags)
{
    IntrusivePtr<GameParamsHeader> header = MakeCounted<GameParamsHeader>();
    header->gameId = id;
    header->flags = flags;
    return header;
}

TEST(GameParamsHeaderList, OrdersByStartedWarnedAndNewestAndFindsById)
{
    GameParamsHeaderList list;
    list.Add(Game(5, 0));
    list.Add(Game(9, GameParamsHeader::kFlagStarted));
    list.Add(Game(3, GameParamsHeader::kFlagWarning));
    list.Add(Game(8, 0));
    list.Add(Game(INT64_MIN, 0));
    list.Add(Game(7, GameParamsHeader::kFlagStarted | GameParamsHeader::kFlagWarning));
    // The id 5 is already present, so this header replaces the first one and moves to the started
    // games at the end.
    list.Add(Game(5, GameParamsHeader::kFlagStarted));
    list.Add(nullptr);
    std::vector<int64_t> ids;
    for (const IntrusivePtr<GameParamsHeader>& header : list.GetHeaders())
        ids.push_back(header->gameId);
    // Games not started come first, warned ones ahead within each group, then higher ids: 3 is
    // warned, 8 and INT64_MIN are plain, 7 is started and warned, 9 and 5 are started. INT64_MIN
    // would overflow a comparison by subtraction. The null header leaves no entry.
    EXPECT_EQ(ids, (std::vector<int64_t> { 3, 8, INT64_MIN, 7, 9, 5 }));
    ASSERT_TRUE(list.FindGameById(5));
    EXPECT_EQ(list.FindGameById(5)->flags, GameParamsHeader::kFlagStarted);
    EXPECT_FALSE(list.FindGameById(4));
}

TEST(GameParamsHeaderList, RemovesByIdAndClears)
{
    GameParamsHeaderList list;
    for (int64_t id : { 1, 2, 3 })
        list.Add(Game(id, 0));
    list.Remove(2);
    // An id that is not in the list changes nothing.
    list.Remove(7);
    ASSERT_EQ(list.GetHeaders().size(), 2u);
    EXPECT_EQ(list.GetHeaders()[0]->gameId, 3);
    EXPECT_EQ(list.GetHeaders()[1]->gameId, 1);
    list.Clear();
    EXPECT_TRUE(list.GetHeaders().empty());
}

}
