/*
 * Checks what VisualMap draws from a Map: the minimap's pixels and frame, obstacles, terrain that
 * fades when something stands behind it, covers that hide for a while, and effects of objects.
 * Tests fill a Map with items, wrap it in a VisualMap and read the resulting nodes. Fades need a
 * fixed order: set the marker, call Refresh to start the fade, move the manual clock with Advance,
 * then read the colour through ColorOf.
 */
#include "support/MapObjectText.h"
#include "battle/view/InstallBattleView.h"
#include "battle/view/MapView.h"
#include "battle/view/VisualMap.h"
#include "core/app/Application.h"
#include "gui/NodeTemplateCache.h"
#include "model/world/Map.h"
#include "model/world/MapItem.h"
#include "support/DataItems.h"
#include "support/ManualClock.h"
#include "support/SceneChildren.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

constexpr int16_t kVisualMapSize = 10;
// Leaves room on the map for markers up to three cells behind the tree, such as (8, 2), and for
// one in front at (4, 6).
const CellPoint kTreeCell(5, 5);

class VisualMapTest : public testing::Test {
protected:
    VisualMapTest()
    {
        Application::Instance();
        Advance(1000);
        UseDataPrototypes(folder);
        InstallBattleView();
        MapView::Instance()->Setup(kVisualMapSize, kVisualMapSize, nullptr);
    }

    // The whole jump is made at once and each timer runs once after it, so Advance(1000) is one
    // tick and not many small ones.
    void Advance(int64_t milliseconds)
    {
        clock.AdvanceMilliseconds(milliseconds);
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetGameTimer()->Execute();
    }

    // An object of one element at (0, 0) whose state stands that high, with a cover picture when asked.
    static IntrusivePtr<MapObjectProto> Tall(int type, int height, bool cover)
    {
        StateText state { 3 };
        state.height = height;
        std::string text = "<mapobject><name>tall</name><type>" + std::to_string(type) + "</type>";
        // Without this part the item has no cover node, and the see-through tests then look at its
        // picture alone.
        if (cover)
            text += "<covernode><mesh width=\"8\" height=\"8\"/></covernode>";
        text += MapElementXml(ElementText { 0, 0, { state } }) + "</mapobject>";
        return MapObjectProto::Parse(*ParseXmlText(text));
    }

    // The item is returned as well as added, so that a test can follow its pictures, cover and
    // seeThroughTime.
    static IntrusivePtr<MapItem> Place(Map& map, const CellPoint& cell, const IntrusivePtr<MapObjectProto>& proto)
    {
        auto item = MakeCounted<MapItem>(cell, proto);
        map.AddItem(item, 0);
        return item;
    }

    // The update comes first because a fade's colour is worked out from the keyframes at the
    // current time; without it the old colour would be read.
    static uint32_t ColorOf(SceneNode& node)
    {
        node.Update();
        return node.GetGeometry().colors[0];
    }

    ManualClock clock;
    TempFolder folder;
};

// The pixel is read between BeginDraw and EndDraw. The node must have a texture, which a minimap
// without a map doesn't.
uint32_t PixelOf(const IntrusivePtr<SceneNode>& minimap, int x, int y)
{
    IntrusivePtr<DynamicTexture> texture = minimap->GetTexture()->GetDynamicTexture();
    EXPECT_TRUE(texture->BeginDraw(0, 0, 0, 0));
    uint32_t pixel = texture->GetPixel(x, y);
    texture->EndDraw();
    return pixel;
}

TEST_F(VisualMapTest, TheMinimapShowsRoadsCheckpointsAndUncoveredObstacles)
{
    auto map = MakeCounted<Map>(8, 3);
    // Row 0 holds the ground kinds 0 to 7 with nothing on them; of these, 2 gives a road pixel and
    // 6 a checkpoint pixel.
    for (int16_t kind = 0; kind < 8; ++kind)
        map->ground->At(kind, 0) = kind;
    // Row 1 takes the objects. Both states get the same obstacle value, so the pixel doesn't
    // depend on which one is current.
    auto place = [&map](int16_t x, int type, int obstacle) {
        Place(*map, CellPoint(x, 1), MakeMapObject("thing", type, { { 0, 0, { { obstacle }, { obstacle } } } }));
    };
    place(0, 0, 2);
    place(1, 0, 3);
    place(2, 6, 5);
    // Doors and containers leave their cells as the ground shows them.
    place(3, 2, 3);
    place(4, 1, 3);
    // A road under an obstacle: the object of type 0 wins, so (5, 1) shows a low obstacle.
    map->ground->At(5, 1) = 2;
    place(5, 0, 2);
    // The same road under the door at (3, 1) stays visible, while the container at (4, 1) has
    // plain ground and gives 0.
    map->ground->At(3, 1) = 2;

    struct Case {
        int x;
        int y;
        uint32_t pixel;
    };
    const Case cases[] = {
        { 0, 0, 0 },
        { 1, 0, 0 },
        { 2, 0, VisualMap::kRoadPixel },
        { 3, 0, 0 },
        { 4, 0, 0 },
        { 5, 0, 0 },
        { 6, 0, VisualMap::kCheckpointPixel },
        { 7, 0, 0 },
        { 0, 1, VisualMap::kLowObstaclePixel },
        { 1, 1, VisualMap::kHighObstaclePixel },
        { 2, 1, VisualMap::kHighObstaclePixel },
        { 3, 1, VisualMap::kRoadPixel },
        { 4, 1, 0 },
        { 5, 1, VisualMap::kLowObstaclePixel },
        { 6, 2, 0 },
    };
    VisualMap visual(map);
    IntrusivePtr<SceneNode> minimap = visual.CreateMinimapNode();
    ASSERT_TRUE(minimap && minimap->GetTexture());
    EXPECT_EQ(minimap->GetGeometry().width, 8);
    EXPECT_EQ(minimap->GetGeometry().height, 3);
    for (const Case& c : cases)
        EXPECT_EQ(PixelOf(minimap, c.x, c.y), c.pixel) << c.x << "," << c.y;
}

TEST_F(VisualMapTest, TheMinimapIsFramedAroundItsCentreAndCopiedWhole)
{
    VisualMap visual(MakeCounted<Map>(50, 50));
    IntrusivePtr<SceneNode> minimap = visual.CreateMinimapNode();
    ASSERT_TRUE(minimap);
    EXPECT_EQ(minimap->GetGeometry().width, 50);
    EXPECT_EQ(minimap->GetGeometry().height, 50);
    EXPECT_EQ(minimap->GetGeometry().colors[0], 0xFFFFFFFFu);
    std::vector<IntrusivePtr<SceneNode>> children = Children(*minimap);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->GetPosition(), Vector3(0, 0, -1));
    std::vector<Vector3> sides;
    // Narrow pieces of the frame are skipped. The four long sides are each 50 wide, upright ones
    // included, and lie half the map's size, 25, from the centre. The comparison below also fixes
    // their order.
    for (const IntrusivePtr<SceneNode>& segment : Children(*children[0])) {
        if (segment->GetGeometry().width < 2)
            continue;
        EXPECT_EQ(segment->GetGeometry().colors[0], VisualMap::kFrameColor);
        EXPECT_EQ(segment->GetGeometry().width, 50);
        sides.push_back(segment->GetPosition());
    }
    std::vector<Vector3> expected { { 0, -25, 0 }, { 25, 0, 0 }, { 0, 25, 0 }, { -25, 0, 0 } };
    EXPECT_EQ(sides, expected);

    // Each call builds a new node with a frame of its own, so two minimaps don't share children.
    IntrusivePtr<SceneNode> second = visual.CreateMinimapNode();
    EXPECT_NE(second, minimap);
    EXPECT_EQ(Children(*second).size(), 1u);

    // Without a map only the frame is left.
    IntrusivePtr<SceneNode> empty = VisualMap().CreateMinimapNode();
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->GetTexture());
    EXPECT_EQ(Children(*empty).size(), 1u);
}

TEST_F(VisualMapTest, ObstaclesAndTheOutsideOfTheMapBlock)
{
    auto map = MakeCounted<Map>(kVisualMapSize, kVisualMapSize);
    Place(*map, CellPoint(2, 2), MakeMapObject("rock", 0, { { 0, 0, { { 2 } } } }));
    VisualMap visual(map);
    EXPECT_TRUE(visual.IsObstacle(CellPoint(2, 2)));
    EXPECT_FALSE(visual.IsObstacle(CellPoint(3, 2)));
    // Valid cells run from 0 to 9 here, so -1 and 10 are both just outside.
    EXPECT_TRUE(visual.IsObstacle(CellPoint(-1, 0)));
    EXPECT_TRUE(visual.IsObstacle(CellPoint(0, kVisualMapSize)));
}

// Behind means one more in x and one less in y for each cell: from (5, 5) the column goes through
// (6, 4), (7, 3) and (8, 2). A height of 2 reaches the first two. The wall and the flat element
// get the nearest marker, so their type or height alone keeps them opaque.
TEST_F(VisualMapTest, TallTerrainTurnsSeeThroughForWhatStandsInItsColumnBehindIt)
{
    struct Case {
        const char* name;
        int type;
        int height;
        CellPoint marker;
        bool seeThrough;
    };
    const Case cases[] = {
        { "one cell behind", 0, 2, CellPoint(6, 4), true },
        { "height cells behind", 0, 2, CellPoint(7, 3), true },
        { "beyond the height", 0, 2, CellPoint(8, 2), false },
        { "in front", 0, 2, CellPoint(4, 6), false },
        { "on the cell", 0, 2, CellPoint(5, 5), false },
        { "another column", 0, 2, CellPoint(6, 5), false },
        { "a wall", 4, 2, CellPoint(6, 4), false },
        { "a flat element", 0, 0, CellPoint(6, 4), false },
    };
    for (const Case& c : cases) {
        auto map = MakeCounted<Map>(kVisualMapSize, kVisualMapSize);
        IntrusivePtr<MapItem> item = Place(*map, kTreeCell, Tall(c.type, c.height, false));
        ASSERT_EQ(item->GetPictures().size(), 1u) << c.name;
        // The reference stays valid because item holds the picture that owns the node.
        SceneNode& node = *item->GetPictures()[0]->node;
        VisualMap visual(map);
        map->SetMarker(c.marker, -1, 0);
        visual.Refresh();
        // Exactly the length of the fade, so the colour read next is its end value and not one in
        // between.
        Advance(VisualMap::kSeeThroughFadeMs);
        EXPECT_EQ(ColorOf(node), c.seeThrough ? VisualMap::kSeeThroughColor : 0xFFFFFFFF) << c.name;
        // While the terrain is see-through its colour must not pass to child nodes; opaque terrain
        // has the flag set.
        EXPECT_EQ(node.GetGeometry().colorAppliesToChild, !c.seeThrough) << c.name;

        // Walking away fades it back.
        map->SetMarker(CellPoint(0, 0), -1, 0);
        visual.Refresh();
        Advance(VisualMap::kOpaqueFadeMs);
        EXPECT_EQ(ColorOf(node), 0xFFFFFFFFu) << c.name;
    }
}

TEST_F(VisualMapTest, TheCoverHidesAndComesBackFiveSecondsAfterTheLastFind)
{
    auto map = MakeCounted<Map>(kVisualMapSize, kVisualMapSize);
    IntrusivePtr<MapItem> item = Place(*map, kTreeCell, Tall(0, 1, true));
    ASSERT_TRUE(item->GetCoverNode());
    SceneNode& cover = *item->GetCoverNode();
    VisualMap visual(map);
    // Taken before Refresh with no Advance in between, so the time stored on the item must equal
    // it exactly.
    const int64_t start = cover.Now();
    map->SetMarker(CellPoint(6, 4), -1, 0);
    visual.Refresh();
    EXPECT_EQ(item->seeThroughTime, start);
    EXPECT_EQ(cover.GetKeyframeCount(), 2u);
    // The keyframe at the end of the hold keeps the cover hidden until then, so the fade back
    // can't begin earlier.
    ASSERT_TRUE(cover.FindKeyframe(start + VisualMap::kCoverHoldMs));
    Advance(VisualMap::kSeeThroughFadeMs);
    EXPECT_EQ(ColorOf(cover), VisualMap::kHiddenCoverColor);

    // The marker leaves, yet the picture and the cover part ways: the picture is opaque again
    // after this Refresh, while the cover waits out its hold.
    map->SetMarker(CellPoint(0, 0), -1, 0);
    Advance(1000);
    visual.Refresh();
    Advance(VisualMap::kOpaqueFadeMs);
    EXPECT_EQ(ColorOf(cover), VisualMap::kHiddenCoverColor) << "hidden for five seconds";
    EXPECT_EQ(ColorOf(*item->GetPictures()[0]->node), 0xFFFFFFFFu);

    // Together with the time already passed this is beyond the hold counted from start. The
    // Refresh after it resets seeThroughTime to 0, which marks the cover as no longer held.
    Advance(VisualMap::kCoverHoldMs);
    visual.Refresh();
    EXPECT_EQ(item->seeThroughTime, 0);
    Advance(VisualMap::kOpaqueFadeMs);
    EXPECT_EQ(ColorOf(cover), 0xFFFFFFFFu);
}

TEST_F(VisualMapTest, EffectsComeFromTheFirstCoveringItemThatHasOne)
{
    auto map = MakeCounted<Map>(kVisualMapSize, kVisualMapSize);
    // The second element lies one cell to the right, so plain covers (2, 2) and (3, 2) and shares
    // the latter with dusty.
    IntrusivePtr<MapObjectProto> plain = MakeMapObject("plain", 0, { { 0, 0, { { 3 } } }, { 1, 0, { { 3 } } } });
    IntrusivePtr<MapObjectProto> dusty = MakeMapObject("dusty", 0, { { 0, 0, { { 3 } } } });
    dusty->particle = "/-object/effect/dust.xml";
    Place(*map, CellPoint(2, 2), plain);
    Place(*map, CellPoint(3, 2), dusty);
    VisualMap visual(map);
    // The search has to go past plain, which has no particle, and take the one of dusty.
    IntrusivePtr<SceneNode> effect = visual.SpawnEffectAt(CellPoint(3, 2));
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->GetTextureName(), NodeTemplateCache::Instance()->CreateNode(dusty->particle)->GetTextureName());
    // Two empty names would also be equal, so the comparison above needs this check to mean
    // anything.
    EXPECT_FALSE(effect->GetTextureName().empty());
    // No effect comes from a cell whose one item has no particle, from a cell with no item, or
    // from a VisualMap without a map.
    EXPECT_FALSE(visual.SpawnEffectAt(CellPoint(2, 2)));
    EXPECT_FALSE(visual.SpawnEffectAt(CellPoint(4, 2)));
    EXPECT_FALSE(VisualMap().SpawnEffectAt(CellPoint(3, 2)));
}

}
