/*
 * Checks the grid side of a map: obstacle values per cell, straight lines, markers with the
 * visibility they create, and item lookup. Most tests put one-cell objects on an 8 x 6 map and
 * read the combined values back. After switching reserveMode or generationMode a test also sets
 * dirty, so that the next read is worked out under the new mode. Expected values in the tables
 * follow from the cell coordinates and can be checked by hand.
 */
#include "support/MapObjectText.h"
#include "battle/view/MapView.h"
#include "core/app/Application.h"
#include "model/world/Map.h"
#include "model/world/MapItemGrid.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class MapTest : public testing::Test {
protected:
    // The map member is constructed before this body runs, so the application instance is
    // requested only afterwards.
    MapTest() { Application::Instance(); }

    // A one-cell object of that type in that state.
    IntrusivePtr<MapItem> Place(Map& map, const CellPoint& cell, int obstacle, int type = 0, int8_t state = 0)
    {
        auto item = MakeCounted<MapItem>(cell, MakeMapObject("o", type, { { 0, 0, { { obstacle }, { obstacle } } } }));
        item->SetState(state, 0);
        map.AddItem(item, 0);
        return item;
    }

    // Valid cells run from (0, 0) to (7, 5).
    Map map { 8, 6 };
};

TEST_F(MapTest, AFreshMapIsFreeInsideAndFourOutside)
{
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(map.GetObstacle(CellPoint(x, y)), 0);
    }
    // One step past the left, right and lower edge. Cells outside read as 4, so they act as an
    // obstacle and not as free ground.
    for (const CellPoint& cell : { CellPoint(-1, 0), CellPoint(8, 0), CellPoint(0, 6) })
        EXPECT_EQ(map.GetObstacle(cell), 4);
}

TEST_F(MapTest, ObstaclesCombineByValueAndReservation)
{
    struct Case {
        int first;
        int second;
        int generating;
        int afterwards;
    };
    // Of two ordinary values the higher one wins in either order. The value -1 is a reservation:
    // while reserveMode is on, the item added last decides, so 3 then -1 gives -1 but -1 then 3
    // gives 3. With reserveMode off the reservation no longer counts and both orders give 3.
    const Case cases[] = { { 2, 3, 3, 3 }, { 3, 2, 3, 3 }, { 3, -1, -1, 3 }, { -1, 3, 3, 3 } };
    for (const Case& test : cases) {
        // A new map for each case, as the items of earlier cases would otherwise pile up on the
        // same cell.
        Map pair(4, 4);
        Place(pair, CellPoint(1, 1), test.first);
        Place(pair, CellPoint(1, 1), test.second);
        EXPECT_EQ(pair.GetObstacle(CellPoint(1, 1)), test.generating) << test.first << " " << test.second;
        pair.reserveMode = false;
        pair.dirty = true;
        EXPECT_EQ(pair.GetObstacle(CellPoint(1, 1)), test.afterwards) << test.first << " " << test.second;
    }
}

TEST_F(MapTest, AnItemWithoutAValidStateCoversNothing)
{
    Place(map, CellPoint(2, 2), 3, 9);
    EXPECT_EQ(map.GetObstacle(CellPoint(2, 2)), 0);
}

TEST_F(MapTest, PassabilityKeepsBlockingValuesAndReservationsWhileGenerating)
{
    Place(map, CellPoint(0, 0), 1);
    Place(map, CellPoint(1, 0), 3);
    Place(map, CellPoint(2, 0), -1);
    // The argument is the lowest value that still blocks. At 1 the values 1 and 3 stay as they
    // are, while at 2 the 1 on (0, 0) turns into 0. The reservation is passed through as -1
    // although it is below the limit.
    IntrusivePtr<Matrix<int32_t>> generating = map.GetPassability(1);
    EXPECT_EQ(generating->At(0, 0), 1);
    EXPECT_EQ(generating->At(1, 0), 3);
    EXPECT_EQ(generating->At(2, 0), -1);
    EXPECT_EQ(generating->At(3, 0), 0);
    EXPECT_EQ(map.GetPassability(2)->At(0, 0), 0);

    map.reserveMode = false;
    map.dirty = true;
    EXPECT_EQ(map.GetPassability(1)->At(2, 0), 0);
    // The matrix fetched earlier keeps its -1, so callers hold a result that later changes to the
    // map do not touch.
    EXPECT_EQ(generating->At(2, 0), -1);
}

TEST_F(MapTest, TakenAwayContainersBlockOnlyWhileGenerating)
{
    // Four objects with the same value 3 that differ only in type and state, so any difference in
    // the result comes from those two.
    Place(map, CellPoint(0, 0), 3, MapObjectProto::kTypeContainer, 1);
    Place(map, CellPoint(1, 0), 3, MapObjectProto::kTypeContainer, 0);
    Place(map, CellPoint(2, 0), 3, MapObjectProto::kTypeDestructible, 0);
    Place(map, CellPoint(3, 0), 3, MapObjectProto::kTypeScenery, 0);
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(map.GetObstacle(CellPoint(x, 0)), 3) << x;
    map.generationMode = false;
    map.dirty = true;
    // Outside generation a container blocks in state 1 but not in state 0. The destructible object
    // in state 0 no longer blocks either, while scenery in state 0 still does.
    const int expected[] = { 3, 0, 0, 3 };
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(map.GetObstacle(CellPoint(x, 0)), expected[x]) << x;
}

TEST_F(MapTest, LinesStopAtObstaclesButATargetWallHidesNothing)
{
    Place(map, CellPoint(4, 0), 3);
    CellPoint blocking(-1, -1);
    struct Case {
        const char* name;
        CellPoint from;
        CellPoint to;
        float distance;
        bool output;
        bool previous;
        bool free;
        CellPoint reported;
    };
    // The same line to the wall at (4, 0) is free without an output pointer and not free with one,
    // because asking for the blocking cell makes the target's own wall count. With previous set,
    // the cell before it is reported, (3, 0). A wall on the way blocks in any case. From (0, 0) to
    // (3, 4) the distance is exactly 5, so a limit of 5 still passes and 4.99 does not. Column 9
    // lies outside the map.
    const Case cases[] = {
        { "wall on the target", { 0, 0 }, { 4, 0 }, 1000, false, false, true, { -1, -1 } },
        { "wall reported", { 0, 0 }, { 4, 0 }, 1000, true, false, false, { 4, 0 } },
        { "cell before the wall", { 0, 0 }, { 4, 0 }, 1000, true, true, false, { 3, 0 } },
        { "wall on the way", { 0, 0 }, { 6, 0 }, 1000, false, false, false, { -1, -1 } },
        { "wall cell itself", { 4, 0 }, { 4, 0 }, 0, false, false, true, { -1, -1 } },
        { "wall cell reported", { 4, 0 }, { 4, 0 }, 0, true, false, false, { 4, 0 } },
        { "free cell reported", { 1, 1 }, { 1, 1 }, 0, true, false, true, { -1, -1 } },
        { "exactly the distance", { 0, 0 }, { 3, 4 }, 5, false, false, true, { -1, -1 } },
        { "beyond the distance", { 0, 0 }, { 3, 4 }, 4.99f, false, false, false, { -1, -1 } },
        { "outside", { 0, 0 }, { 9, 0 }, 1000, false, false, false, { -1, -1 } },
    };
    for (const Case& test : cases) {
        // Reset for each case, so that (-1, -1) afterwards proves that nothing was reported.
        blocking = CellPoint(-1, -1);
        CellPoint* output = test.output ? &blocking : nullptr;
        bool free = map.IsLineFree(test.from, test.to, test.distance, 1, output, test.previous);
        EXPECT_EQ(free, test.free) << test.name;
        EXPECT_EQ(blocking, test.reported) << test.name;
    }
    // A second obstacle in front of the first. The list runs from the start outwards and does not
    // end at the first hit, so both cells appear.
    Place(map, CellPoint(2, 0), 2);
    std::vector<CellPoint> cells = map.GetBlockingCells(CellPoint(0, 0), CellPoint(6, 0), 1);
    EXPECT_EQ(cells, (std::vector<CellPoint> { { 2, 0 }, { 4, 0 } }));
    // At level 2 the line ending on the wall reports neither the 2 on its way nor the 3 on its
    // last cell.
    EXPECT_TRUE(map.GetBlockingCells(CellPoint(0, 0), CellPoint(4, 0), 2).empty());
    EXPECT_TRUE(map.GetBlockingCells(CellPoint(0, 0), CellPoint(-1, 0), 1).empty());
}

TEST_F(MapTest, MovableMarkersMoveAndPlainOnesAddUp)
{
    // A negative radius marks a movable marker and works as its key. The second call with -1 moves
    // the marker instead of adding one.
    map.SetMarker(CellPoint(1, 1), -1, 0);
    map.SetMarker(CellPoint(2, 2), -1, 0);
    ASSERT_EQ(map.GetMarkers().size(), 1u);
    EXPECT_EQ(map.GetMarkers()[0].cell, CellPoint(2, 2));
    // A cell outside the map is ignored and the marker stays where it was.
    map.SetMarker(CellPoint(-3, 2), -1, 0);
    EXPECT_EQ(map.GetMarkers()[0].cell, CellPoint(2, 2));
    // Radius 0 is a plain marker without a key, so two identical calls add two entries: 1 + 2 = 3.
    map.SetMarker(CellPoint(3, 3), 0, 1);
    map.SetMarker(CellPoint(3, 3), 0, 1);
    EXPECT_EQ(map.GetMarkers().size(), 3u);
    map.ClearMarkers();
    EXPECT_TRUE(map.GetMarkers().empty());
}

TEST_F(MapTest, AWithdrawnMarkerLeavesTheOthers)
{
    // -1000 and -1001 are different keys, so these are two markers, and removing one leaves the
    // rest in order.
    map.SetMarker(CellPoint(1, 1), -1000, 0);
    map.SetMarker(CellPoint(2, 2), -1001, 0);
    map.SetMarker(CellPoint(3, 3), 0, 0);
    map.RemoveMarker(-1000);
    ASSERT_EQ(map.GetMarkers().size(), 2u);
    EXPECT_EQ(map.GetMarkers()[0].cell, CellPoint(2, 2));
    EXPECT_EQ(map.GetMarkers()[1].cell, CellPoint(3, 3));
    // Removing a key that is already gone changes nothing.
    map.RemoveMarker(-1000);
    EXPECT_EQ(map.GetMarkers().size(), 2u);
    // A withdrawn key can be used again; its marker goes to the end and does not return to its old
    // place.
    map.SetMarker(CellPoint(4, 4), -1000, 0);
    EXPECT_EQ(map.GetMarkers().back().cell, CellPoint(4, 4));
}

TEST_F(MapTest, VisibilityComesFromMarkersAndViewZones)
{
    Place(map, CellPoint(3, 2), 3);
    map.SetMarker(CellPoint(1, 2), 2.5f, 2);
    map.SetMarker(CellPoint(6, 5), 3, 0);
    // The first marker reaches 2.5 cells from (1, 2). The wall at distance 2 is itself seen, (4,
    // 2) at distance 3 is not, and neither is (3, 4) at about 2.83. The second marker carries the
    // value 0 and so leaves 0 even on its own cell.
    IntrusivePtr<Matrix<int32_t>> seen = map.BuildVisibility({});
    EXPECT_EQ(seen->At(1, 2), 2);
    EXPECT_EQ(seen->At(3, 2), 2);
    EXPECT_EQ(seen->At(4, 2), 0);
    EXPECT_EQ(seen->At(3, 4), 0);
    EXPECT_EQ(seen->At(6, 5), 0);

    // Radius 7 from (1, 2) covers (7, 0), about 6.3 away. On the row of the wall the wall cell is
    // marked, but (5, 2) behind it stays 0.
    ViewZone zone { CellPoint(1, 2), CellPoint(1, 2), 7 };
    IntrusivePtr<Matrix<int32_t>> marks = MakeCounted<Matrix<int32_t>>(8, 6);
    EXPECT_TRUE(map.MarkVisibleCells(zone, marks));
    EXPECT_EQ(marks->At(3, 2), 1);
    EXPECT_EQ(marks->At(5, 2), 0);
    EXPECT_EQ(marks->At(7, 0), 1);
    // The result tells whether any cell was newly marked. A second pass over the same matrix finds
    // nothing new, and without a matrix there is nothing to mark.
    EXPECT_FALSE(map.MarkVisibleCells(zone, marks));
    EXPECT_FALSE(map.MarkVisibleCells(zone, nullptr));
    EXPECT_EQ(map.BuildVisibility({ zone })->At(7, 0), 1);
}

TEST_F(MapTest, OddRadiiRevealWithinTheMapOnly)
{
    struct Case {
        float radius;
        int16_t zoneRadius;
        int corner;
    };
    // The corner (7, 5) is about 8.6 cells from the origin, so it shows whether the whole map was
    // covered. NaN and a negative zone radius reveal nothing there. Infinity and 1e30 cover the
    // map with the marker's value 2, and with a marker radius of 0 the huge zone alone gives 1.
    const Case cases[] = { { std::numeric_limits<float>::quiet_NaN(), -5, 0 },
        { std::numeric_limits<float>::infinity(), 0, 2 }, { 1e30f, 0, 2 }, { 0.0f, 32767, 1 } };
    for (const Case& test : cases) {
        Map open(8, 6);
        open.SetMarker(CellPoint(0, 0), test.radius, 2);
        ViewZone zone { CellPoint(0, 0), CellPoint(0, 0), test.zoneRadius };
        IntrusivePtr<Matrix<int32_t>> seen = open.BuildVisibility({ zone });
        EXPECT_EQ(seen->At(7, 5), test.corner) << test.radius;
    }
}

TEST_F(MapTest, ItemsAreFoundByIdCellTypeAndDistance)
{
    auto door = MakeCounted<MapItem>(CellPoint(2, 2),
        MakeMapObject("door", 1, { { 0, 0, { { 3, true, 0, 0 }, { 0, true, 1, 0 } } }, { 1, 1, { { 0 } } } }));
    map.AddItem(door, 0);
    // The id is set after the item was added, and FindItem has to find it all the same.
    door->id = 77;
    IntrusivePtr<MapItem> box = Place(map, CellPoint(2, 3), 3, MapObjectProto::kTypeContainer, 1);
    EXPECT_EQ(map.FindItem(77), door);
    EXPECT_EQ(map.FindItem(78), nullptr);
    // The footprint is 2 x 2 although (1, 0) holds no element.
    EXPECT_EQ(map.FindItemAt(CellPoint(3, 2), 1, true), door);
    EXPECT_EQ(map.FindItemAt(CellPoint(4, 2), 1, true), nullptr);
    // In state 1 the door answers at (4, 2), where nothing was found before, and no longer at its
    // own cell (2, 2). With false as the last argument the item's own cell matches, whatever the
    // state covers.
    door->SetState(1, 0);
    EXPECT_EQ(map.FindItemAt(CellPoint(2, 2), 1, true), nullptr);
    EXPECT_EQ(map.FindItemAt(CellPoint(4, 2), 1, true), door);
    EXPECT_EQ(map.FindItemAt(CellPoint(2, 2), 1, false), door);
    EXPECT_EQ(map.FindItemAt(CellPoint(2, 3), 2, false), box);

    MapItemList here;
    // Both items answer for (2, 3) and come back in the order they were added.
    map.FindItemsAt(CellPoint(2, 3), here);
    EXPECT_EQ(here, (MapItemList { door, box }));
    EXPECT_EQ(map.FindItemsOfType(2), MapItemList { box });
    MapItemGrid grid(map.width, map.height);
    grid.Add(map.GetItems());
    // Measured from (2, 4), the box is exactly 1 away and the door exactly 2, so an item at the
    // very edge of the radius is included.
    EXPECT_EQ(grid.FindNear(CellPoint(2, 4), 1.0f), MapItemList { box });
    EXPECT_EQ(grid.FindNear(CellPoint(2, 4), 2.0f), (MapItemList { door, box }));

    map.RemoveItem(door);
    EXPECT_EQ(map.GetItems(), MapItemList { box });
    // Removal has to mark the map as changed, or the obstacle of the removed item could linger in
    // the cells.
    EXPECT_TRUE(map.dirty);
}

}
