/*
 * Tests the two generators that dress up a map: GroundCompound, which paints strokes into the
 * ground matrix, adds map items and lays a visual on the background, and LevelBackground, which
 * sets up the map view and scatters decorations. Prototypes are written as small XML files or
 * parsed from text, then generated with a seeded Random whose draw count or state is checked,
 * because the same seed must give the same map. MapView is a single shared instance that keeps its
 * size and background, so tests that look at it first have it set up anew.
 */
#include "support/MapGenText.h"
#include "battle/view/MapView.h"
#include "core/log/LogLevel.h"
#include "model/world/GroundCompound.h"
#include "model/world/LevelBackground.h"
#include "model/world/MapRepository.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

namespace {

// The ground value that the name road in a prototype turns into, and the one Painted shows as '#'.
constexpr int kRoad = 2;

// Load writes a compound under the fixed name g and fetches it through MapRepository. The ground,
// random and items members are the arguments Generate changes, and gtest builds a fresh fixture
// for each test, so nothing carries over between them.
class GroundCompoundTest : public MapGenFiles {
protected:
    IntrusivePtr<GroundCompound> Load(const std::string& body)
    {
        Write("prototype/-mapgroundcompound/g.xml", "<mapgroundcompound>" + body + "</mapgroundcompound>");
        IntrusivePtr<GroundCompound> compound = MapRepository::Instance()->GetGroundCompound("g");
        EXPECT_TRUE(compound);
        return compound;
    }

    // The painted cells as rows of '#' and '.'.
    std::string Painted(int left, int top, int right, int bottom) const
    {
        // Both ends of the range are included, so 8 to 14 gives seven characters in a row. The
        // caller must keep the range inside the 50 by 50 matrix.
        std::string rows;
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x)
                rows += ground.At(x, y) == kRoad ? '#' : '.';
            rows += '\n';
        }
        return rows;
    }

    Matrix<int32_t> ground { 50, 50 };
    Random random;
    MapItemList items;
};

TEST_F(GroundCompoundTest, StrokesPaintSquaresFromTheSpotToTheEdge)
{
    // A thickness of 1 paints 3 by 3 squares and a length of 2 moves them two cells on, so from
    // (10, 10) the stroke covers x 9 to 13 and y 9 to 11. The direction 7 adds nothing to the
    // picture.
    IntrusivePtr<GroundCompound> compound = Load("<replaceground>road</replaceground><fill_thickness>1"
                                                 "</fill_thickness><fill_length>2</fill_length><fill_direction>3"
                                                 "</fill_direction><fill_direction>7</fill_direction>");
    compound->Generate(CellPoint(10, 10), random, ground, items);
    EXPECT_EQ(Painted(8, 8, 14, 12), ".......\n.#####.\n.#####.\n.#####.\n.......\n");
    EXPECT_EQ(random.GetDrawCount(), 0);

    ground.Fill(0);
    // From the last column the stroke is cut at the edge: the first square keeps x 48 and 49 and
    // loses x 50.
    compound->Generate(CellPoint(49, 10), random, ground, items);
    EXPECT_EQ(Painted(47, 9, 49, 11), ".##\n.##\n.##\n");
    // This spot lies one column outside the ground. The call just has to return without a failure;
    // its cells are not compared.
    compound->Generate(CellPoint(50, 10), random, ground, items);

    ground.Fill(0);
    // A thickness of 0 paints a line one cell wide, and the first direction runs towards smaller
    // y: a length of 3 from (5, 5) covers y 5 down to 2, which is four cells with the spot itself.
    compound->fillThickness = 0;
    compound->fillLength = 3;
    compound->fillDirections = { true, false, false, false };
    compound->Generate(CellPoint(5, 5), random, ground, items);
    EXPECT_EQ(Painted(4, 1, 6, 6), "...\n.#.\n.#.\n.#.\n.#.\n...\n");
}

TEST_F(GroundCompoundTest, GroupsAreUsedAtOrBelowTheirChanceAroundTheSpot)
{
    LinkMapObjects();
    IntrusivePtr<GroundCompound> compound = Load(
        "<group><mapobject>bush</mapobject><mapobject>rock</mapobject><x>1</x><y>-1</y><chance>1</chance></group>"
        "<group><mapobject>bush</mapobject><chance>0</chance></group>"
        "<group><mapobject>barrel</mapobject><x>-2</x><chance>0.000001</chance></group><unknown/>");
    // Three groups are written and two are kept, and the unknown element does not stop the
    // loading.
    ASSERT_EQ(compound->groups.size(), 2u);
    random.SetSeed(1);
    compound->Generate(CellPoint(20, 20), random, ground, items);
    ASSERT_EQ(items.size(), 1u);
    // The group's x and y are offsets from the spot: 20 + 1 and 20 - 1.
    EXPECT_EQ(items.front()->cell, CellPoint(21, 19));
    // One chance draw for each of the two kept groups, and one more to pick between bush and rock.
    EXPECT_EQ(random.GetDrawCount(), 3);
    // The file names no ground to paint, and -1 marks that.
    EXPECT_EQ(compound->replaceGround, -1);
    EXPECT_TRUE(capture->ContainsAtLevel("Loaded map groundcompound: g", LogLevelInfo.value));
}

TEST_F(GroundCompoundTest, AVisualLiesOnTheBackgroundNodeOnly)
{
    IntrusivePtr<GroundCompound> compound = Load("<visual><mesh width=\"8\" height=\"4\"/></visual>");
    ASSERT_TRUE(compound->visual);
    MapView* view = MapView::Instance();
    // Without a background node there is nowhere to put the visual, and Generate must cope with
    // that.
    view->Setup(50, 50, nullptr);
    compound->Generate(CellPoint(25, 25), random, ground, items);

    auto background = MakeCounted<SceneNode>();
    view->Setup(50, 50, background);
    compound->Generate(CellPoint(26, 25), random, ground, items);
    ASSERT_TRUE(background->HasChildren());
    auto copy = DynamicPtrCast<SceneNode>(background->GetChildren()->Nodes().front());
    EXPECT_EQ(copy->GetPosition(), Vector3(60, -15, -2.1f));
    EXPECT_EQ(copy->GetLayer(), 0);
}

TEST_F(GroundCompoundTest, MissingAndInvalidFilesAreReported)
{
    EXPECT_FALSE(MapRepository::Instance()->GetGroundCompound("none"));
    EXPECT_TRUE(capture->ContainsAtLevel(
        "GroundCompound prototype not found: data/prototype/-mapgroundcompound/none.xml", LogLevelWarning.value));
    // A missing file gives no compound, but a file with the wrong root element still gives an
    // object, so callers cannot take a result as proof of valid data.
    Write("prototype/-mapgroundcompound/bad.xml", "<mapcompound/>");
    EXPECT_TRUE(MapRepository::Instance()->GetGroundCompound("bad"));
    EXPECT_TRUE(capture->ContainsAtLevel("Invalid map ground compound found", LogLevelWarning.value));
}

TEST_F(GroundCompoundTest, DecorationsDrawRowThenColumnAndLieBehindEachOther)
{
    Write("-object/levelgen/plain.xml", "<node><mesh width=\"4\" height=\"4\"/></node>");
    IntrusivePtr<LevelBackground> background = LevelBackground::Parse(*ParseXmlText(
        "<background><ground>/-object/levelgen/plain.xml</ground>"
        "<groundelement><node>/-object/levelgen/plain.xml</node><maxcount>1</maxcount></groundelement>"
        "<groundelement><maxcount>4</maxcount></groundelement>"
        "<groundelement><node>/-object/levelgen/plain.xml</node><maxcount>3</maxcount></groundelement></background>"));
    ASSERT_EQ(background->elements.size(), 2u);
    EXPECT_TRUE(capture->ContainsAtLevel("Empty ground element found", LogLevelWarning.value));
    random.SetSeed(1);
    background->Generate(random, ground);
    // Each decoration takes two draws, row first and then column: one decoration of the first
    // element makes 2, three of the last make 6. The element without a node was dropped while
    // parsing and draws nothing.
    EXPECT_EQ(random.GetDrawCount(), 2 + 6);

    MapView* view = MapView::Instance();
    ASSERT_TRUE(view->GetBackground());
    EXPECT_EQ(view->GetWidth(), 50);
    std::vector<IntrusivePtr<HierarchyNode>> decorations = view->GetBackground()->GetChildren()->Nodes();
    ASSERT_EQ(decorations.size(), 4u);
    Vector3 first = view->CellToScreen(CellPoint(32, 29), false);
    EXPECT_EQ(DynamicPtrCast<SceneNode>(decorations[0])->GetPosition(), Vector3(first.x, first.y, -1.0f));
    // The fourth decoration lies one step of 0.01 behind the first, not three, so the depth goes
    // with the element and not with the single decoration. The sum is made in double and rounded
    // to float once, which the exact comparison depends on.
    EXPECT_EQ(DynamicPtrCast<SceneNode>(decorations[3])->GetPosition().z, static_cast<float>(-1.0f - 0.01));

    Random one;
    one.SetSeed(1);
    // With one element of one decoration left, the state after exactly two draws is pinned, so an
    // extra, missing or different draw shows up here.
    background->elements.resize(1);
    background->Generate(one, ground);
    EXPECT_EQ(one.GetState(), 3357800067u);
}

TEST_F(GroundCompoundTest, ABackgroundWithoutAPictureMakesNoDrawAndNoSetup)
{
    IntrusivePtr<LevelBackground> background
        = LevelBackground::Parse(*ParseXmlText("<background><ground></ground><groundelement><node>a</node>"
                                               "<maxcount>2</maxcount></groundelement></background>"));
    // The width of 7 differs from the 50 of the ground, so a setup made by Generate would be
    // noticed.
    MapView::Instance()->Setup(7, 7, nullptr);
    background->Generate(random, ground);
    EXPECT_EQ(random.GetDrawCount(), 0);
    EXPECT_EQ(MapView::Instance()->GetWidth(), 7);
    EXPECT_TRUE(capture->ContainsAtLevel("Level background node is not specified", LogLevelError.value));
    // Leaving the ground element out gives the default picture, whereas an element that is present
    // but empty, as above, ends in the error.
    EXPECT_EQ(LevelBackground::Parse(*ParseXmlText("<background/>"))->groundNode,
        "/-object/levelgen/ground-concrete.xml");
}

}
