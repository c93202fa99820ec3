/*
 * Checks how MapCompound lays a chain of wall and corner pieces on a map, and how
 * SplitChainSegment divides a length among pieces. The fixture fills the piece slots, and Run
 * builds fresh matrices of the wanted size, seeds the random source and calls Generate. The tests
 * then read the shared item list, the ground and the draw count, which tells how far a refused
 * chain got.
 */
#include "support/MapGenText.h"

#include <gtest/gtest.h>

namespace {

constexpr int kWall = 4;

class MapCompoundChainTest : public MapGenFiles {
protected:
    MapCompoundChainTest()
    {
        chain->maxSegmentCount = 6;
        chain->chainPieces[MapCompound::kWallLeft] = MakeBlockObject("wall-down", 0, 2, 2, 4);
        chain->chainPieces[MapCompound::kWallRight] = MakeBlockObject("wall-across", 0, 2, 2, 4);
        chain->chainPieces[MapCompound::kCornerLeft] = MakeBlockObject("corner-left", 0, 2, 2, 4);
        chain->chainPieces[MapCompound::kCornerRight] = MakeBlockObject("corner-right", 0, 2, 2, 4);
        chain->chainPieces[MapCompound::kCornerTop] = MakeBlockObject("corner-top", 0, 2, 2, 4);
        chain->chainPieces[MapCompound::kCornerBottom] = MakeBlockObject("corner-bottom", 0, 2, 2, 4);
    }

    bool Run(int width, int height, uint32_t seed)
    {
        Matrix<int32_t> passability(width, height);
        // The ground is a member because tests read what the chain wrote after Run has returned. A
        // new matrix for each run keeps the marks of an earlier seed out.
        ground = MakeCounted<Matrix<int32_t>>(width, height);
        random.SetSeed(seed);
        return chain->Generate(passability, *ground, random, items, {});
    }

    IntrusivePtr<MapCompound> chain { MakeCounted<MapCompound>() };
    IntrusivePtr<Matrix<int32_t>> ground;
    Random random;
    MapItemList items;
};

TEST(ChainSegment, LongSegmentsGiveUpPiecesForSlack)
{
    // In each row slack is length - count * width - 1: for 9 and 2, two pieces leave 9 - 4 - 1 =
    // 4. Four pieces would fit into 9, so the count can lie below the plain quotient, while 13 and
    // 5 keep 13 / 5 = 2.
    const struct {
        int16_t length;
        int16_t width;
        int16_t count;
        int16_t slack;
    } cases[] = { { 9, 2, 2, 4 }, { 12, 2, 3, 5 }, { 13, 2, 4, 4 }, { 13, 4, 2, 4 }, { 13, 5, 2, 2 }, { 4, 2, 1, 1 } };
    for (const auto& test : cases) {
        ChainSegmentSplit split = SplitChainSegment(test.length, test.width);
        EXPECT_EQ(split.count, test.count) << test.length << " " << test.width;
        EXPECT_EQ(split.slack, test.slack) << test.length << " " << test.width;
    }
}

TEST_F(MapCompoundChainTest, MapsTooSmallToDivideOrAZeroWidePieceDrawNothing)
{
    const struct {
        int width;
        int height;
    } sizes[] = { { 1, 30 }, { 30, 2 } };
    for (const auto& size : sizes) {
        EXPECT_FALSE(Run(size.width, size.height, 1)) << size.width << " x " << size.height;
        EXPECT_EQ(random.GetDrawCount(), 0);
    }
    chain->chainPieces[MapCompound::kWallRight] = MakeBlockObject("air", 0, 0, 0);
    EXPECT_FALSE(Run(30, 30, 1));
    // A missing piece has to be refused like one of zero width, before the first draw, even on a
    // map that is large enough.
    chain->chainPieces[MapCompound::kWallRight] = nullptr;
    EXPECT_FALSE(Run(30, 30, 1));
    EXPECT_EQ(random.GetDrawCount(), 0);
}

TEST_F(MapCompoundChainTest, ABlockedMapEndsTheStartSearchAfter402Draws)
{
    Matrix<int32_t> passability(30, 30);
    passability.Fill(1);
    Matrix<int32_t> plain(30, 30);
    random.SetSeed(8);
    // The item put in beforehand shows that a failed search empties the list it was given, rather
    // than just adding nothing.
    items.push_back(MakeCounted<MapItem>(CellPoint(0, 0), chain->chainPieces[0]));
    EXPECT_FALSE(chain->GenerateChain(passability, plain, random, items));
    EXPECT_EQ(random.GetDrawCount(), 402);
    EXPECT_TRUE(items.empty());
}

TEST_F(MapCompoundChainTest, AWallRunsRightLeftOrDownWithCornersFirstAndWallGroundAround)
{
    for (uint32_t seed : { 1u, 2u, 3u, 12345u, 777u }) {
        items.clear();
        ASSERT_TRUE(Run(40, 40, seed)) << seed;
        ASSERT_FALSE(items.empty());
        bool wallsStarted = false;
        for (const IntrusivePtr<MapItem>& item : items) {
            bool wall = item->GetPrototype()->name.rfind("wall", 0) == 0;
            EXPECT_FALSE(wallsStarted && !wall) << seed;
            wallsStarted = wallsStarted || wall;
            // A wall is checked beside its own cell: a wall-down at (10, 12) is looked up at (11,
            // 12), a wall-across there at (10, 13). A corner is looked up at its own cell.
            EXPECT_EQ(ground->At(item->cell.x + (item->GetPrototype()->name == "wall-down" ? 1 : 0),
                          item->cell.y + (item->GetPrototype()->name == "wall-across" ? 1 : 0)),
                kWall)
                << seed << " " << item->GetPrototype()->name;
        }
    }
}

TEST_F(MapCompoundChainTest, ADisallowedGroundGivesNoStart)
{
    chain->needGround = { 6 };
    EXPECT_FALSE(Run(20, 20, 3));
    EXPECT_EQ(random.GetDrawCount(), 402);
}

}
