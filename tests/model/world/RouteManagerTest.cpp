/*
 * Checks path finding on a cost matrix and the drawing of straight cell lines. Building a
 * RouteManager spreads a wave from the start that numbers the cells by steps, and GetPath then
 * walks back along those numbers from the target. The tests write maps as rows of text and compare
 * paths as text, so start, walls and result can be read side by side. The line function is static
 * and needs neither a matrix nor a wave.
 */
#include "model/world/RouteManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Path = std::vector<CellPoint>;
constexpr int32_t kRouteManagerWall = RouteManager::kBlocked;

// Rows of '.' (free) and '#' (blocked).
IntrusivePtr<Matrix<int32_t>> Costs(const std::vector<std::string>& rows)
{
    // The width is taken from the first row, so no later row may be shorter.
    auto costs = MakeCounted<Matrix<int32_t>>(static_cast<int32_t>(rows.front().size()), static_cast<int32_t>(rows.size()));
    for (int32_t y = 0; y < costs->GetHeight(); ++y) {
        for (int32_t x = 0; x < costs->GetWidth(); ++x)
            costs->At(x, y) = rows[y][x] == '#' ? kRouteManagerWall : 0;
    }
    return costs;
}

// An empty path gives an empty string, which is how the tables below express "no path".
std::string Show(const Path& path)
{
    std::string text;
    for (const CellPoint& cell : path)
        text += "(" + std::to_string(cell.x) + "," + std::to_string(cell.y) + ")";
    return text;
}

TEST(RouteManager, TheWaveCountsStepsInEightDirections)
{
    RouteManager route(Costs({ "...", "...", "..." }), CellPoint(0, 0));
    // The start counts as 1, because 0 is kept for cells the wave did not reach. A diagonal step
    // costs as much as a straight one, so (1, 1) is 2.
    const int32_t expected[3][3] = { { 1, 2, 3 }, { 2, 2, 3 }, { 3, 3, 3 } };
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(route.GetWave()->At(x, y), expected[y][x]) << x << "," << y;
    }
    EXPECT_EQ(Show(route.GetPath(CellPoint(2, 2), false)), "(0,0)(1,1)(2,2)");
    EXPECT_EQ(Show(route.GetPath(CellPoint(0, 0), false)), "(0,0)");
}

TEST(RouteManager, NoStepCutsACorner)
{
    // The only way to (1, 1) leads diagonally between two walls. The wave does not take it, so the
    // cell stays 0 and even allowCorner finds no path.
    RouteManager enclosed(Costs({ ".#", "#." }), CellPoint(0, 0));
    EXPECT_EQ(enclosed.GetWave()->At(1, 1), 0);
    EXPECT_TRUE(enclosed.GetPath(CellPoint(1, 1), false).empty());
    EXPECT_TRUE(enclosed.GetPath(CellPoint(1, 1), true).empty());

    // Past the corner of one wall the wave goes round it; only allowCorner lets the walk-back cut it.
    RouteManager corner(Costs({ ".#.", "...", "..." }), CellPoint(0, 0));
    EXPECT_EQ(corner.GetWave()->At(1, 1), 3);
    EXPECT_EQ(Show(corner.GetPath(CellPoint(1, 1), false)), "(0,0)(0,1)(1,1)");
    EXPECT_EQ(Show(corner.GetPath(CellPoint(1, 1), true)), "(0,0)(1,1)");
}

TEST(RouteManager, TheWalkBackPrefersTheLastOrthogonalStep)
{
    RouteManager route(Costs({ ".....", ".....", ".....", "....." }), CellPoint(0, 0));
    // (4, 2) has the number 5, and three neighbours have 4. The straight neighbour (3, 2) is taken
    // before the diagonal ones, then (2, 2). From there only the diagonal (1, 1) has the number 2.
    EXPECT_EQ(Show(route.GetPath(CellPoint(4, 2), false)), "(0,0)(1,1)(2,2)(3,2)(4,2)");
    EXPECT_EQ(Show(route.GetPath(CellPoint(2, 0), false)), "(0,0)(1,0)(2,0)");
}

TEST(RouteManager, ABlockedTargetIsApproachedButNeverEntered)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        CellPoint start;
        CellPoint target;
        const char* path;
    };
    // For a blocked target the path ends on a reached cell beside it, which may be the start
    // itself. In "walled in" all neighbours of the target are blocked too, so there is no such
    // cell and the path is empty.
    const Case cases[] = {
        { "open ground", { "........", "........", "......#.", "........", "........" }, { 2, 2 }, { 6, 2 },
            "(2,2)(3,2)(4,2)(5,2)" },
        { "example", { "........", "........", ".....#..", "........", "........" }, { 2, 2 }, { 5, 2 },
            "(2,2)(3,2)(4,2)" },
        { "next to the start", { "...", ".#.", "..." }, { 0, 0 }, { 1, 1 }, "(0,0)" },
        { "walled in", { "......", "..####", "..####", "..####" }, { 0, 0 }, { 4, 2 }, "" },
        { "outside", { "..." }, { 0, 0 }, { 5, 0 }, "" },
    };
    for (const Case& test : cases) {
        RouteManager route(Costs(test.rows), test.start);
        EXPECT_EQ(Show(route.GetPath(test.target, false)), test.path) << test.name;
    }
}

TEST(RouteManager, WithoutMatrixOrStartInsideNothingIsReached)
{
    // Without a matrix a cell is out of bounds and blocked at the same time.
    RouteManager none(nullptr, CellPoint(0, 0));
    EXPECT_TRUE(none.IsBlocked(CellPoint(0, 0)));
    EXPECT_FALSE(none.IsInBounds(CellPoint(0, 0)));
    EXPECT_TRUE(none.GetPath(CellPoint(0, 0), false).empty());

    IntrusivePtr<Matrix<int32_t>> costs = Costs({ "..", ".." });
    RouteManager outside(costs, CellPoint(-1, 0));
    EXPECT_TRUE(outside.GetPath(CellPoint(1, 1), false).empty());
    EXPECT_EQ(outside.GetWave()->At(1, 1), 0);

    RouteManager inside(costs, CellPoint(0, 0));
    // The costs belong to the caller: the wave is kept in a matrix of its own, so these values are
    // still 0 after two managers used them.
    EXPECT_EQ(costs->At(0, 0), 0);
    EXPECT_EQ(costs->At(1, 1), 0);
    EXPECT_TRUE(inside.IsBlocked(CellPoint(2, 0)));
}

TEST(RouteManager, CellLinesRoundHalvesUpInSinglePrecision)
{
    struct Case {
        CellPoint to;
        const char* line;
    };
    // Towards (4, 2) the exact rows are 0.5, 1, 1.5 and 2, which round to 1, 1, 2 and 2. Towards
    // (4, -2) they are -0.5, -1, -1.5 and -2 and become 0, -1, -1 and -2, because halves go up and
    // not away from zero.
    const Case cases[] = {
        { { 0, 0 }, "(0,0)" },
        { { 3, 1 }, "(0,0)(1,0)(2,1)(3,1)" },
        { { 4, 2 }, "(0,0)(1,1)(2,1)(3,2)(4,2)" },
        { { 4, -2 }, "(0,0)(1,0)(2,-1)(3,-1)(4,-2)" },
        { { 2, 2 }, "(0,0)(1,1)(2,2)" },
    };
    for (const Case& test : cases) {
        // The extra first cell shows that the line is appended. If the vector were cleared, the
        // erase below would remove (0, 0) and the comparison would fail.
        Path line { CellPoint(9, 9) };
        RouteManager::GetLineCells(CellPoint(0, 0), test.to, line);
        line.erase(line.begin());
        EXPECT_EQ(Show(line), test.line);
    }
}

}
