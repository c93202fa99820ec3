/*
 * Checks that MapItemGrid answers radius queries exactly as a plain scan over the whole list does,
 * in content and in order. A generator with a fixed seed scatters items on and off the grid, and
 * both searches are then compared for awkward centres and radii. A second test covers grids
 * without a usable size.
 */
#include "support/MapObjectText.h"
#include "core/app/Application.h"
#include "model/world/MapItemGrid.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

// Every item of the list within the radius, as a search of the whole list finds them.
MapItemList ScanNear(const MapItemList& items, const CellPoint& cell, float radius)
{
    MapItemList found;
    for (const IntrusivePtr<MapItem>& item : items) {
        // The bound is inclusive. A negative or NaN radius makes the comparison false for each
        // item, so nothing is found.
        if ((item->cell - cell).Length() <= radius)
            found.push_back(item);
    }
    return found;
}

TEST(MapItemGridTest, FindsWhatAScanOfEveryItemFindsInTheOrderAdded)
{
    Application::Instance();
    IntrusivePtr<MapObjectProto> proto = MakeMapObject("o", 0, { { 0, 0, { { 1 }, { 1 } } } });
    std::mt19937 random(11);
    std::uniform_int_distribution<int> onGrid(-3, 42);
    std::uniform_int_distribution<int> anywhere(-32768, 32767);
    MapItemGrid grid(40, 30);
    MapItemList items;
    for (int i = 0; i < 400; ++i) {
        // A few items off the grid, some so far that their differences wrap in 16 bits.
        bool far = i % 37 == 0;
        CellPoint cell(far ? anywhere(random) : onGrid(random), far ? anywhere(random) : onGrid(random));
        // List and grid receive the items in the same order, so comparing the results also
        // compares their order.
        items.push_back(MakeCounted<MapItem>(cell, proto));
        grid.Add(items.back());
    }
    const float radii[] = { -1.0f, 0.0f, 0.5f, 1.0f, 1.5f, 2.9f, 3.0f, 7.2f, 29.9f, 40.0f, 1e9f,
        std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };
    // Item 37 is one of those drawn from the full 16-bit range, which gives a remote centre that
    // has a match even at radius 0.
    const CellPoint centres[] = { CellPoint(0, 0), CellPoint(20, 15), CellPoint(39, 29), CellPoint(-2, 31),
        CellPoint(45, -5), CellPoint(32767, 32767), CellPoint(-32768, 10), CellPoint(items[37]->cell) };
    for (const CellPoint& centre : centres) {
        for (float radius : radii) {
            MapItemList expected = ScanNear(items, centre, radius);
            EXPECT_EQ(grid.FindNear(centre, radius), expected) << centre.x << ", " << centre.y << " r " << radius;
            EXPECT_EQ(grid.AnyNear(centre, radius, [](const MapItem&) { return true; }), !expected.empty());
        }
    }
    // The test picks among the near ones.
    IntrusivePtr<MapItem> last = ScanNear(items, CellPoint(20, 15), 7.2f).back();
    EXPECT_TRUE(grid.AnyNear(CellPoint(20, 15), 7.2f, [&](const MapItem& item) { return &item == last.Get(); }));
    // Item 37 is out of reach here, so the search must not offer it to the test.
    EXPECT_FALSE(grid.AnyNear(CellPoint(20, 15), 7.2f, [&](const MapItem& item) { return &item == items[37].Get(); }));
}

TEST(MapItemGridTest, AnEmptyOrSizelessGridFindsOnlyWhatWasAdded)
{
    Application::Instance();
    IntrusivePtr<MapObjectProto> proto = MakeMapObject("o", 0, { { 0, 0, { { 1 }, { 1 } } } });
    MapItemGrid none;
    EXPECT_TRUE(none.FindNear(CellPoint(0, 0), 1e9f).empty());
    auto item = MakeCounted<MapItem>(CellPoint(3, 4), proto);
    none.Add(item);
    // The item at (3, 4) is exactly 5 away from the origin: a radius of 5 still finds it and 4.9
    // does not.
    EXPECT_EQ(none.FindNear(CellPoint(0, 0), 5.0f), MapItemList { item });
    EXPECT_TRUE(none.FindNear(CellPoint(0, 0), 4.9f).empty());
    MapItemGrid negative(-5, 7);
    negative.Add(item);
    EXPECT_EQ(negative.FindNear(CellPoint(3, 3), 1.0f), MapItemList { item });
}

}
