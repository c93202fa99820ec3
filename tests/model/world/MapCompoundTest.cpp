/*
 * Checks how a MapCompound picks its items, finds a spot, marks the ground and is loaded from XML.
 * GenerateAt works at a given cell, Generate searches for one on the passability and ground
 * matrices, and a MapSetting runs the compound as part of a whole map. Seeds are fixed, so the
 * draw count shows which steps ran: two draws for a used group with one candidate, then two for a
 * spot that is accepted at once. The fixture's matrices and item list are shared by the calls
 * within a test.
 */
#include "support/MapGenText.h"
#include "core/log/LogLevel.h"
#include "model/world/MapRepository.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

namespace {

constexpr int kMapCompoundRoad = 2;
constexpr int kContainer = 5;

class MapCompoundTest : public MapGenFiles {
protected:
    IntrusivePtr<MapObjectProto> twoByOne { MakeBlockObject("long", 0, 2, 1) };
    Matrix<int32_t> ground { 50, 50 };
    Matrix<int32_t> passability { 50, 50 };
    MapItemList items;
};

TEST_F(MapCompoundTest, OneTwoByOneGroupTakesSixDrawsAndTheFirstSpot)
{
    // The cells and check values are pinned results, so a change in the order or number of draws
    // shows up here. Of the six draws the compound itself takes four, two for the group and two
    // for the spot; the setting adds the other two.
    const struct {
        uint32_t seed;
        CellPoint cell;
        uint32_t checkValue;
    } cases[] = { { 1, CellPoint(5, 36), 1030492215u }, { 12345, CellPoint(5, 41), 3681394607u } };
    for (const auto& test : cases) {
        IntrusivePtr<MapSetting> setting
            = MakeSingleCompoundSetting(MakeCompound({ MakeGroup(twoByOne, 0, 0) }), 50, 50);
        Random random;
        random.SetSeed(test.seed);
        MapDynamicObjectList dynamicObjects;
        IntrusivePtr<Map> map = setting->Generate(random, dynamicObjects, 0);
        EXPECT_EQ(random.GetDrawCount(), 6) << test.seed;
        EXPECT_EQ(map->checkValue, test.checkValue) << test.seed;
        ASSERT_EQ(map->GetItems().size(), 1u);
        EXPECT_EQ(map->GetItems().front()->cell, test.cell) << test.seed;
        EXPECT_TRUE(dynamicObjects.empty());
    }
}

TEST_F(MapCompoundTest, AGroupChanceIsComparedAtTheMillionthGrain)
{
    // The first fraction of seed 403019 is 0.5, that of seed 483308 is 0.500001.
    const struct {
        uint32_t seed;
        bool used;
    } cases[] = { { 403019, true }, { 483308, false } };
    // The comparison includes equality: a fraction of exactly 0.5 still uses a group with chance
    // 0.5, while 0.500001 does not.
    IntrusivePtr<MapCompound> compound = MakeCompound({ MakeGroup(twoByOne, 0, 0, 0.5f) });
    for (const auto& test : cases) {
        Random random;
        random.SetSeed(test.seed);
        EXPECT_EQ(compound->GenerateAt(CellPoint(3, 3), ground, random, items), test.used) << test.seed;
        // A refused group costs only the draw for its chance; a used one draws once more to pick
        // its object.
        EXPECT_EQ(random.GetDrawCount(), test.used ? 2 : 1);
    }
}

TEST_F(MapCompoundTest, TilesStepByThreeWhenNoStepIsGivenAndOnlyAfterAnItem)
{
    IntrusivePtr<MapCompound> compound = MakeCompound({ MakeGroup(twoByOne, 0, 0) });
    // The tile covers offsets 1 to 7 across and 0 to 1 down. The step across is 0 and becomes 3,
    // giving offsets 1, 4 and 7, so x is 11, 14 and 17. The step down of 5 leaves the tile's two
    // rows after the first, so there is one row.
    compound->tiles.push_back({ 1, 0, 7, 2, 0, 5, { twoByOne } });
    Random random;
    random.SetSeed(7);
    ASSERT_TRUE(compound->GenerateAt(CellPoint(10, 20), ground, random, items));
    EXPECT_EQ(DescribeItems(items), "long 10 20 0\nlong 11 20 0\nlong 14 20 0\nlong 17 20 0\n");
    // Two draws go to the group and one to each of the three tile items.
    EXPECT_EQ(random.GetDrawCount(), 2 + 3);

    // With a chance this small the group is refused after one draw. The tile is then not tried at
    // all, and the four items of the first call are gone from the list.
    compound->groups.front()->chance = 0.000001f;
    random.SetSeed(2);
    int32_t before = random.GetDrawCount();
    EXPECT_FALSE(compound->GenerateAt(CellPoint(10, 20), ground, random, items));
    EXPECT_EQ(random.GetDrawCount() - before, 1);
    EXPECT_TRUE(items.empty());
}

TEST_F(MapCompoundTest, ABoxWithoutRoomDrawsNoSpot)
{
    // The far edge is at 45 + 2 = 47, inside the 50 cell map, yet no spot is drawn: fitting takes
    // more room than the bare size. The two draws belong to the group, which is picked before the
    // box is measured.
    IntrusivePtr<MapCompound> compound = MakeCompound({ MakeGroup(twoByOne, 45, 0) });
    Random random;
    random.SetSeed(1);
    EXPECT_FALSE(compound->Generate(passability, ground, random, items, {}));
    EXPECT_EQ(random.GetDrawCount(), 2);
    EXPECT_TRUE(items.empty());
}

TEST_F(MapCompoundTest, AvoidanceRulesStartAboveHalfACell)
{
    ground.Fill(kMapCompoundRoad);
    IntrusivePtr<MapCompound> compound = MakeCompound({ MakeGroup(twoByOne, 0, 0) });
    compound->avoidGround = { kMapCompoundRoad };
    // The whole map is road, so an active rule refuses each spot. At 0.5 the rule is off and the
    // first spot is taken after 2 + 2 draws; at 0.51 the search gives up after 200 draws, which is
    // 100 spots of two draws.
    const struct {
        float distance;
        bool placed;
        int32_t draws;
    } cases[] = { { 0.5f, true, 4 }, { 0.51f, false, 2 + 200 } };
    for (const auto& test : cases) {
        compound->avoidDistance = test.distance;
        Random random;
        random.SetSeed(3);
        EXPECT_EQ(compound->Generate(passability, ground, random, items, {}), test.placed) << test.distance;
        EXPECT_EQ(random.GetDrawCount(), test.draws) << test.distance;
    }
}

TEST_F(MapCompoundTest, AvoidedObjectsNearTheCentreRefuseTheSpot)
{
    IntrusivePtr<MapCompound> compound = MakeCompound({ MakeGroup(twoByOne, 0, 0) });
    IntrusivePtr<MapObjectProto> feared = MakeBlockObject("feared", 0, 1, 1);
    compound->avoidMapObjects = { feared };
    // The cell farthest from (40, 40) is (0, 0), about 56.6 away, so a distance of 100 covers the
    // whole map and no spot can escape the feared object.
    compound->avoidDistance = 100.0f;
    MapItemGrid mapItems(passability.GetWidth(), passability.GetHeight());
    mapItems.Add(MakeCounted<MapItem>(CellPoint(40, 40), feared));
    Random random;
    random.SetSeed(3);
    EXPECT_FALSE(compound->Generate(passability, ground, random, items, mapItems));
    EXPECT_EQ(random.GetDrawCount(), 2 + 200);
    MapItemGrid others(passability.GetWidth(), passability.GetHeight());
    // The same cell now holds an object that is not on the avoid list, which shows that the
    // refusal came from the prototype and not from the cell being occupied.
    others.Add(MakeCounted<MapItem>(CellPoint(40, 40), twoByOne));
    EXPECT_TRUE(compound->Generate(passability, ground, random, items, others));
}

TEST_F(MapCompoundTest, BlockedOrDisallowedCellsRefuseOnlyWhereTheCompoundStands)
{
    IntrusivePtr<MapCompound> compound = MakeCompound({ MakeGroup(twoByOne, 0, 0) });
    compound->needGround = { 0 };
    ground.Fill(1);
    Random random;
    random.SetSeed(5);
    EXPECT_FALSE(compound->Generate(passability, ground, random, items, {}));
    EXPECT_EQ(random.GetDrawCount(), 2 + 200);
    // The ground is now allowed and only passability stands in the way, so the two refusals are
    // tested apart from each other.
    ground.Fill(0);
    passability.Fill(1);
    EXPECT_FALSE(compound->Generate(passability, ground, random, items, {}));
    compound->needGround.clear();
    passability.Fill(0);
    EXPECT_TRUE(compound->Generate(passability, ground, random, items, {}));
}

TEST_F(MapCompoundTest, DoorsAndContainersMarkTheirGroundAfterTheReplacement)
{
    IntrusivePtr<MapObjectProto> door = MakeBlockObject("door", MapObjectProto::kTypeDoor, 1, 1);
    IntrusivePtr<MapObjectProto> chest = MakeBlockObject("chest", MapObjectProto::kTypeContainer, 1, 1);
    IntrusivePtr<MapCompound> compound
        = MakeCompound({ MakeGroup(twoByOne, 0, 0), MakeGroup(door, 2, 1), MakeGroup(chest, 0, 2) });
    // The box runs from (4, 6) to (6, 8). Replacement has to come before the marks of door and
    // chest, or it would overwrite them with road.
    compound->replaceGround = kMapCompoundRoad;
    Random random;
    random.SetSeed(9);
    ASSERT_TRUE(compound->GenerateAt(CellPoint(4, 6), ground, random, items));
    EXPECT_EQ(ground.At(6, 7), kContainer);
    EXPECT_EQ(ground.At(4, 8), kContainer);
    // No item covers (5, 8), so road here shows that the replacement fills the box and not just
    // the cells under items. The two checks below lie one cell outside it.
    EXPECT_EQ(ground.At(5, 8), kMapCompoundRoad);
    EXPECT_EQ(ground.At(7, 7), 0);
    EXPECT_EQ(ground.At(4, 9), 0);
}

TEST_F(MapCompoundTest, WithoutInterceptionTheFreeCellsOfTheBoxAreReserved)
{
    LinkMapObjects();
    IntrusivePtr<MapObjectProto> corner = MakeBlockObject("corner", 0, 2, 2);
    IntrusivePtr<MapCompound> compound = MakeCompound({ MakeGroup(corner, 0, 0), MakeGroup(twoByOne, 1, 2) });
    compound->enableInterception = false;
    Random random;
    random.SetSeed(4);
    ASSERT_TRUE(compound->Generate(passability, ground, random, items, {}));
    // A 3 x 3 box with 6 cells covered: 3 reservations, one fewer where the map was blocked.
    size_t reserved = 0;
    for (const IntrusivePtr<MapItem>& item : items)
        reserved += item->GetPrototype()->name == MapCompound::kReservationProto;
    EXPECT_EQ(reserved, 3u);
    CellPoint spot = items.front()->cell;
    // Of the box, (2, 0), (2, 1) and (0, 2) are free. Blocking a free cell does not refuse the
    // spot, since no item stands on it; it only loses its reservation. The same seed brings the
    // search back to the same spot.
    passability.AtPoint(spot + CellPoint(2, 0)) = 1;
    random.SetSeed(4);
    ASSERT_TRUE(compound->Generate(passability, ground, random, items, {}));
    // Two placed items and two reservations. The list held five items before the call, so Generate
    // starts it anew instead of appending.
    EXPECT_EQ(items.size(), 2u + 2u);
}

TEST_F(MapCompoundTest, AChainIsNotBuiltAtAFixedSpotAndLeavesNoItems)
{
    IntrusivePtr<MapCompound> compound = MakeCompound({ MakeGroup(twoByOne, 0, 0) });
    // A segment count above zero is enough to make this compound a chain, even though it also has
    // a group. GenerateAt then refuses before it draws.
    compound->maxSegmentCount = 3;
    items.push_back(MakeCounted<MapItem>(CellPoint(1, 1), twoByOne));
    Random random;
    random.SetSeed(1);
    EXPECT_FALSE(compound->GenerateAt(CellPoint(3, 3), ground, random, items));
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(random.GetDrawCount(), 0);
    EXPECT_TRUE(capture->ContainsAtLevel(
        "MapCompound::GenerateAt(): cannot generate segmented compound", LogLevelWarning.value));
}

TEST_F(MapCompoundTest, FilesGiveEveryFieldAndSkipWhatIsUnknown)
{
    LinkMapObjects();
    // Good and bad entries are mixed on purpose. Of the tiles, the second names only an unknown
    // object and the third has a negative step, so just the first stays. Of the groups, the second
    // has no object and the third has chance 0, so again one is left.
    Write("prototype/-mapcompound/camp.xml",
        "<mapcompound><replaceground>road</replaceground><avoiddistance>4.5</avoiddistance>"
        "<enableinterception>no</enableinterception><avoidground>wall</avoidground><avoidground>Wall</avoidground>"
        "<avoidmapobject>barrel</avoidmapobject><avoidmapobject>ghost</avoidmapobject>"
        "<needground>terrain</needground><needground>roadside</needground>"
        "<chain><maxsegmentcount>4</maxsegmentcount><enabledisruptions>0</enabledisruptions>"
        "<wallleft>wall-straight</wallleft><wallright>wall-straight</wallright><cornertop></cornertop>"
        "<cornerleft>wall-corner-lt</cornerleft></chain>"
        "<tile x=\"1\" y=\"2\" w=\"3\" h=\"4\" sx=\"2\" sy=\"1\" mapobject1=\"bush\" mapobject2=\"ghost\""
        " mapobject3=\"rock\"/><tile x=\"1\" w=\"3\" h=\"3\" mapobject2=\"ghost\"/>"
        "<tile w=\"3\" h=\"3\" sx=\"-1\" mapobject1=\"bush\"/>"
        "<group><mapobject>bush</mapobject><chance>0.5</chance></group><group><chance>1</chance></group>"
        "<group><mapobject>rock</mapobject><chance>0</chance></group><other/></mapcompound>");
    IntrusivePtr<MapCompound> camp = MapRepository::Instance()->GetMapCompound("camp");
    ASSERT_TRUE(camp);
    EXPECT_EQ(camp->replaceGround, kMapCompoundRoad);
    EXPECT_FLOAT_EQ(camp->avoidDistance, 4.5f);
    EXPECT_FALSE(camp->enableInterception);
    EXPECT_EQ(camp->avoidGround, (std::vector<int32_t> { 4 }));
    EXPECT_EQ(camp->needGround, (std::vector<int32_t> { 0, 3 }));
    ASSERT_EQ(camp->avoidMapObjects.size(), 1u);
    EXPECT_TRUE(camp->IsObjectAvoided(MapRepository::Instance()->GetMapObjectProto("barrel")));
    EXPECT_TRUE(capture->ContainsAtLevel("Unknown MapObject: ghost", LogLevelWarning.value));
    EXPECT_EQ(camp->maxSegmentCount, 4);
    EXPECT_FALSE(camp->enableDisruptions);
    EXPECT_TRUE(camp->chainPieces[MapCompound::kWallRight]);
    EXPECT_TRUE(camp->chainPieces[MapCompound::kCornerLeft]);
    EXPECT_FALSE(camp->chainPieces[MapCompound::kCornerTop]);
    ASSERT_EQ(camp->tiles.size(), 1u);
    // The unknown ghost sits between bush and rock, so a gap in the numbered attributes must not
    // end the reading of candidates.
    EXPECT_EQ(camp->tiles.front().candidates.size(), 2u);
    EXPECT_EQ(camp->tiles.front().sx, 2);
    EXPECT_TRUE(capture->ContainsAtLevel("Invalid compound tile dropped: step -1, 0", LogLevelWarning.value));
    ASSERT_EQ(camp->groups.size(), 1u);
    EXPECT_FLOAT_EQ(camp->groups.front()->chance, 0.5f);
    EXPECT_TRUE(capture->ContainsAtLevel("Loaded map compound: camp", LogLevelInfo.value));

    Write("prototype/-mapcompound/odd.xml", "<mapcomp/>");
    // A wrong root element still yields a compound; only the warning tells that nothing was read
    // from it.
    EXPECT_TRUE(MapRepository::Instance()->GetMapCompound("odd"));
    EXPECT_TRUE(capture->ContainsAtLevel("Invalid map compound found.", LogLevelWarning.value));
}

TEST_F(MapCompoundTest, AMissingCompoundFileIsTriedAgainOnEveryRequest)
{
    LinkMapObjects();
    EXPECT_FALSE(MapRepository::Instance()->GetMapCompound("none"));
    // Clearing the log makes the error below belong to the second request. If the failed load were
    // remembered, no new message would appear.
    capture->Clear();
    EXPECT_FALSE(MapRepository::Instance()->GetMapCompound("none"));
    EXPECT_TRUE(capture->ContainsAtLevel(
        "Map compound not found: data/prototype/-mapcompound/none.xml", LogLevelError.value));
}

}
