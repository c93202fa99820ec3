/*
 * Checks the isometric battle map view and a small bar node. The fixture drives a manual clock and
 * the MapView from Instance(), and every test on it calls Setup before it measures anything,
 * because Setup replaces the root node and sets the grid size that later calls work with. From
 * there the tests follow cells to screen points and back, scrolling over time, and the nodes on
 * the root: placed nodes, bands, hint and highlight. The bar test at the end needs no view.
 */
#include "battle/view/MapView.h"
#include "core/app/Application.h"
#include "media/CreateBarNode.h"
#include "media/SceneGraph.h"
#include "support/DataItems.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The view comes from Instance() and is not made afresh here, so a test must call Setup before it
// relies on a size, a root or a scroll position.
class BattleMapView : public testing::Test {
protected:
    void SetUp() override
    {
        Application::Instance();
        Advance(1000);
        view = MapView::Instance();
    }

    // The clock has to move before the timers execute, or they would take over the old time. A
    // Timer made by a test is not covered and needs its own Execute.
    void Advance(int64_t milliseconds)
    {
        clock.AdvanceMilliseconds(milliseconds);
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetGameTimer()->Execute();
    }

    // The nodes on the root that are on a layer.
    std::vector<IntrusivePtr<SceneNode>> NodesOnLayer(int32_t layer) const
    {
        std::vector<IntrusivePtr<SceneNode>> found;
        for (const IntrusivePtr<HierarchyNode>& child : view->GetRoot()->GetChildren()->Nodes()) {
            IntrusivePtr<SceneNode> node = DynamicPtrCast<SceneNode>(child);
            // A child that is no SceneNode gives null, so that is tested before the layer is read.
            if (node && node->GetLayer() == layer && node->IsAlive())
                found.push_back(node);
        }
        return found;
    }

    static Vector2 Point(const Vector3& point) { return Vector2(point.x, point.y); }

    ManualClock clock;
    MapView* view { nullptr };
};

// The points follow x = 30 * (cx + cy - (w + h - 2) / 2) and y = 15 * (cy - cx - (h - w) / 2),
// which puts the middle of the grid at (0, 0). Cell (6, 3) on 10x6 gives x = 30 * (9 - 7) = 60 and
// y = 15 * (-3 + 2) = -15.
TEST_F(BattleMapView, CellsMapToTheCentresOfTheirDiamonds)
{
    struct Case {
        int32_t width;
        int32_t height;
        CellPoint cell;
        Vector3 point;
    };
    const Case cases[] = {
        { 50, 50, CellPoint(25, 25), Vector3(30, 0, 0) },
        { 50, 50, CellPoint(0, 0), Vector3(-1470, 0, 0) },
        { 50, 50, CellPoint(49, 0), Vector3(0, -735, 0) },
        { 50, 50, CellPoint(0, 49), Vector3(0, 735, 0) },
        { 50, 50, CellPoint(49, 49), Vector3(1470, 0, 0) },
        { 10, 6, CellPoint(6, 3), Vector3(60, -15, 0) },
        { 10, 6, CellPoint(5, 4), Vector3(60, 15, 0) },
        // An odd size puts the centre between cells.
        { 7, 5, CellPoint(3, 2), Vector3(0, 0, 0) },
        { 7, 5, CellPoint(0, 0), Vector3(-150, 15, 0) },
        { 7, 5, CellPoint(6, 4), Vector3(150, -15, 0) },
        { 7, 5, CellPoint(6, 0), Vector3(30, -75, 0) },
    };
    for (const Case& c : cases) {
        view->Setup(c.width, c.height, nullptr);
        EXPECT_EQ(view->CellToScreen(c.cell, false), c.point) << c.width << "x" << c.height << " " << c.cell.x
                                                               << "," << c.cell.y;
    }
    // The last case leaves a 7x5 map, whose cell (3, 2) lies at (0, 0), so with true the result is
    // the scroll position itself.
    view->SetScrollPosition(Vector2(1, 2));
    EXPECT_EQ(view->GetScrollPosition(), Vector2(1, 2));
    EXPECT_EQ(view->CellToScreen(CellPoint(3, 2), true), Vector3(1, 2, 0));
}

// A diamond reaches 30 px sideways and 15 px up and down from its centre, so a point belongs to
// the cell while |dx| / 30 + |dy| / 15 is below 1. The offset (10, 4) gives 0.6; (-29, 0) and (0,
// 14.5) give 0.97 and are just inside.
TEST_F(BattleMapView, EveryCellComesBackFromItsPointAndPointsNearIt)
{
    const Vector2 offsets[] = { Vector2(0, 0), Vector2(20, 0), Vector2(-20, 0), Vector2(0, 10), Vector2(0, -10),
        Vector2(10, 4), Vector2(-10, -4), Vector2(-29, 0), Vector2(0, 14.5f) };
    for (const CellPoint size : { CellPoint(50, 50), CellPoint(7, 5) }) {
        view->Setup(size.x, size.y, nullptr);
        // With a scroll other than zero, a mix-up of the two modes shows: false must ignore it,
        // true must add it one way and take it off the other.
        view->SetScrollPosition(Vector2(-37, 12));
        for (int32_t x = 0; x < size.x; ++x) {
            for (int32_t y = 0; y < size.y; ++y) {
                const CellPoint cell(x, y);
                for (const Vector2& offset : offsets) {
                    EXPECT_EQ(view->ScreenToCell(Point(view->CellToScreen(cell, false)) + offset, false), cell)
                        << x << "," << y << " + " << offset.x << "," << offset.y;
                    EXPECT_EQ(view->ScreenToCell(Point(view->CellToScreen(cell, true)) + offset, true), cell);
                }
            }
        }
    }
}

// Cell (0, 0) of a 50x50 map ends at x = -1500. One pixel further left both coordinates come to
// about -0.02, which lowering turns into -1, while cutting would give 0 and a cell on the map.
TEST_F(BattleMapView, PointsOffTheMapGiveCellsOffTheMap)
{
    view->Setup(50, 50, nullptr);
    // Just left of cell (0, 0)'s left corner: the negative coordinate is lowered, not cut up to 0.
    EXPECT_EQ(view->ScreenToCell(Vector2(-1470 - 31, 0), false), CellPoint(-1, -1));
    EXPECT_FALSE(view->IsInside(CellPoint(-1, 0)));
    EXPECT_FALSE(view->IsInside(CellPoint(0, 50)));
    EXPECT_TRUE(view->IsInside(CellPoint(49, 0)));
    // C++ defines no conversion to an integer for NaN, infinities or floats beyond the integer's
    // range, so these must be dealt with before a cell is made. ScrollTo must refuse them and
    // leave the view at (0, 0).
    const float huge = std::numeric_limits<float>::max();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Vector2& point : { Vector2(huge, 0), Vector2(-huge, huge), Vector2(nan, 0), Vector2(0, nan),
             Vector2(std::numeric_limits<float>::infinity(), 0) }) {
        EXPECT_FALSE(view->IsInside(view->ScreenToCell(point, false))) << point.x << "," << point.y;
        EXPECT_FALSE(view->ScrollTo(point, false));
    }
    EXPECT_EQ(view->GetScrollPosition(), Vector2(0, 0));
    // A scale of 0 has no inverse, so the answer is the off-map cell (-1, -1). At scale 2 the
    // point (60, 0) goes back to (30, 0), the centre of cell (25, 25).
    view->GetRoot()->SetScale(0, 0);
    EXPECT_EQ(view->ScreenToCell(Vector2(30, 0), false), CellPoint(-1, -1));
    view->GetRoot()->SetScale(2, 2);
    EXPECT_EQ(view->ScreenToCell(Vector2(60, 0), false), CellPoint(25, 25)) << "the inverse divides by the scale";
}

TEST_F(BattleMapView, ACellIsOnScreenUpToTheScreensBorders)
{
    view->Setup(50, 50, nullptr);
    // Cell (25, 25) lies at (30, 0).
    struct Case {
        Vector2 scroll;
        bool onScreen;
    };
    // Screen coordinates have 0 in the middle. The cell's own x of 30 is taken off, so that
    // scrolling by this value puts its centre exactly on the right border, which still counts.
    // Half a pixel more does not, although part of the diamond would still reach in: only the
    // centre is tested.
    const float right = ScreenWidth / 2 - 30;
    const float bottom = ScreenHeight / 2;
    for (const Case& c : { Case { Vector2(0, 0), true }, Case { Vector2(right, 0), true },
             Case { Vector2(right + 0.5f, 0), false }, Case { Vector2(-ScreenWidth / 2 - 30, bottom), true },
             Case { Vector2(0, -bottom - 1), false } }) {
        view->SetScrollPosition(c.scroll);
        EXPECT_EQ(view->IsCellOnScreen(CellPoint(25, 25)), c.onScreen) << c.scroll.x << "," << c.scroll.y;
    }
}

// A step moves at five times the remaining distance per second, with that distance held between 4
// and 600 px, and ends at the target at the latest. From 100 px away that is 500 px/s, so 100 ms
// cover 50 px; from 1000 px away 1000 ms would cover 3000 px and are cut to 1000. At 3 px or less
// there is no move.
TEST_F(BattleMapView, ScrollingGlidesTowardsTheTargetWithoutPassingIt)
{
    struct Case {
        float distance;
        int64_t elapsed;
        bool moves;
        float travelled;
    };
    const Case cases[] = {
        { 3.0f, 1000, false, 0 },
        // The speed floor: 4 x 5 px/s.
        { 3.5f, 100, true, 2.0f },
        { 3.5f, 1000, true, 3.5f },
        { 100.0f, 100, true, 50.0f },
        // The ceiling: 600 x 5 px/s.
        { 1000.0f, 100, true, 300.0f },
        { 1000.0f, 1000, true, 1000.0f },
        { 50.0f, 0, true, 0 },
    };
    // ScrollTo refuses targets off the map, so the map must hold the longest one, (600, 800). On
    // 200x200 cells 600 / 6000 + 800 / 3000 = 0.37 is inside; on 50x50 cells 600 / 1500 + 800 /
    // 750 = 1.47 would not be.
    view->Setup(200, 200, nullptr);
    for (const Case& c : cases) {
        view->SetScrollPosition(Vector2(0, 0));
        const Vector2 target(c.distance * 0.6f, c.distance * 0.8f);
        ASSERT_TRUE(view->ScrollTo(target, true)) << c.distance;
        EXPECT_EQ(view->GetScrollPosition(), Vector2(0, 0)) << "a smooth scroll starts from where the view is";
        // The result tells whether a scroll is under way, not whether the position changed: with 0
        // ms elapsed it is true and the view stays put.
        EXPECT_EQ(view->ScrollStep(c.elapsed), c.moves) << c.distance;
        Vector2 position = view->GetScrollPosition();
        EXPECT_NEAR(position.Length(), c.travelled, 0.001f) << c.distance << " in " << c.elapsed;
        EXPECT_NEAR(position.x * 0.8f, position.y * 0.6f, 0.001f) << "along the way to the target";
    }

    view->SetScrollPosition(Vector2(0, 0));
    ASSERT_TRUE(view->ScrollTo(Vector2(3.5f, 0), true));
    EXPECT_TRUE(view->ScrollStep(100));
    EXPECT_EQ(view->GetScrollPosition(), Vector2(2, 0));
    EXPECT_FALSE(view->ScrollStep(100)) << "within 3 px it stops";
    ASSERT_TRUE(view->ScrollTo(Vector2(-100, 40), false));
    EXPECT_EQ(view->GetScrollPosition(), Vector2(-100, 40));
    EXPECT_FALSE(view->ScrollTo(Vector2(20000, 0), true)) << "a point off the map";
    EXPECT_EQ(view->GetScrollTarget(), Vector2(-100, 40));
}

// Update moves by the time since the last call. The first call after Setup, SetTimer or Clear has
// no earlier reading to compare with, so it stores the time and does not move; otherwise the gap
// between two unrelated timers would become a jump.
TEST_F(BattleMapView, AnUpdateAfterANewClockOnlyNotesTheTime)
{
    view->Setup(50, 50, nullptr);
    ASSERT_TRUE(view->ScrollTo(Vector2(1000, 0), true));
    view->Update();
    Advance(100);
    view->Update();
    EXPECT_EQ(view->GetScrollPosition(), Vector2(300, 0));

    auto timer = MakeCounted<Timer>();
    view->SetTimer(timer);
    Advance(100);
    timer->Execute();
    view->Update();
    EXPECT_EQ(view->GetScrollPosition(), Vector2(300, 0)) << "the first update after SetTimer";
    Advance(100);
    timer->Execute();
    view->Update();
    EXPECT_EQ(view->GetScrollPosition(), Vector2(600, 0)) << "700 px away: 3000 px/s";
    view->Update();
    EXPECT_EQ(view->GetScrollPosition(), Vector2(600, 0)) << "no time passed";

    view->Clear();
    EXPECT_EQ(view->GetTimer(), Application::Instance()->GetGameTimer());
    ASSERT_TRUE(view->ScrollTo(Vector2(1000, 0), true));
    view->Update();
    EXPECT_EQ(view->GetScrollPosition(), Vector2(0, 0)) << "the first update after Clear";
    Advance(100);
    view->Update();
    EXPECT_EQ(view->GetScrollPosition(), Vector2(300, 0));
}

// The node goes to the cell's centre with its own z lowered by 20, so -5 becomes -25, and the
// layer is passed down to its child. A delay of 0 leaves the trigger time at 0, while 250 is
// counted from the node's current time.
TEST_F(BattleMapView, PlacingANodeSinksItOnTheCellAndFiresItsSpawner)
{
    view->Setup(10, 6, nullptr);
    auto node = MakeCounted<SceneNode>();
    node->SetPosition(0, 0, -5);
    node->Attach(MakeCounted<SceneNode>());
    view->PlaceNode(CellPoint(6, 3), node, 0, 6);
    EXPECT_EQ(node->GetPosition(), Vector3(60, -15, -25));
    EXPECT_EQ(node->GetLayer(), 6);
    EXPECT_EQ(DynamicPtrCast<SceneNode>(node->GetChildren()->Nodes().front())->GetLayer(), 6);
    EXPECT_EQ(node->GetParent(), view->GetRoot().Get());
    EXPECT_EQ(node->GetTriggerTime(), 0);

    auto delayed = MakeCounted<SceneNode>();
    view->PlaceNode(CellPoint(0, 0), delayed, 250, 4);
    EXPECT_EQ(delayed->GetTriggerTime(), delayed->Now() + 250);
    view->PlaceNode(CellPoint(0, 0), nullptr, 0, 1);
}

TEST_F(BattleMapView, SetupFramesTheMapWithFourBlackBands)
{
    auto background = MakeCounted<SceneNode>();
    background->SetLayer(3, false);
    background->Attach(MakeCounted<SceneNode>());
    view->Setup(12, 8, background);
    EXPECT_EQ(view->GetBackground(), background);
    EXPECT_EQ(background->GetLayer(), 0);
    EXPECT_EQ(DynamicPtrCast<SceneNode>(background->GetChildren()->Nodes().front())->GetLayer(), 0);
    EXPECT_EQ(background->GetParent(), view->GetRoot().Get());
    ASSERT_TRUE(view->GetOverlay());
    EXPECT_EQ(view->GetOverlay()->GetPosition(), Vector3(0, 0, 1));
    EXPECT_EQ(view->GetOverlay()->GetLayer(), 3);
    EXPECT_EQ(view->GetOverlay()->GetParent(), view->GetRoot().Get());
    EXPECT_EQ(view->GetRoot()->GetTimer(), Application::Instance()->GetGameTimer());

    const int w = 12;
    const int h = 8;
    // Each band lies 10 to 50 cells outside one edge and runs 30 cells past both ends, so
    // neighbours overlap at the corners. CellToScreen must not clamp these off-map cells: (-30,
    // -10) on 12x8 gives x = 30 * (-40 - 9) = -1470 and y = 15 * (20 + 2) = 330.
    const std::array<std::array<CellPoint, 4>, 4> bands { {
        { CellPoint(-30, -10), CellPoint(-30, -50), CellPoint(w + 30, -50), CellPoint(w + 30, -10) },
        { CellPoint(-30, h + 10), CellPoint(w + 30, h + 10), CellPoint(w + 30, h + 50), CellPoint(-30, h + 50) },
        { CellPoint(-10, -30), CellPoint(-10, h + 30), CellPoint(-50, h + 30), CellPoint(-50, -30) },
        { CellPoint(w + 10, -30), CellPoint(w + 50, -30), CellPoint(w + 50, h + 30), CellPoint(w + 10, h + 30) },
    } };
    // Bands and corners are compared by index, so the order in which Setup attaches the quads and
    // lists their vertices matters.
    std::vector<IntrusivePtr<SceneNode>> quads = NodesOnLayer(MapView::kBandLayer);
    ASSERT_EQ(quads.size(), bands.size());
    for (size_t band = 0; band < bands.size(); ++band) {
        const SpriteGeometry& geometry = quads[band]->GetGeometry();
        EXPECT_EQ(geometry.colors[0], 0xFF000000u);
        for (size_t corner = 0; corner < 4; ++corner)
            EXPECT_EQ(geometry.vertexOffsets[corner], Point(view->CellToScreen(bands[band][corner], false)))
                << "band " << band << " corner " << corner;
    }

    // Holding the old root lets it be asked whether it is alive after Setup has replaced it. Four
    // bands at the end, not eight, show that the former ones did not carry over.
    IntrusivePtr<SceneNode> oldRoot = view->GetRoot();
    view->Setup(5, 5, nullptr);
    EXPECT_EQ(view->GetWidth(), 5);
    EXPECT_EQ(view->GetBackground(), nullptr);
    EXPECT_NE(view->GetRoot(), oldRoot);
    EXPECT_FALSE(oldRoot->IsAlive());
    EXPECT_EQ(NodesOnLayer(MapView::kBandLayer).size(), 4u);
}

// A hint cell and a foreign timer are set first, so that their reset can be seen. Unlike Setup,
// Clear leaves the root without bands or overlay.
TEST_F(BattleMapView, ClearLeavesAnEmptyRootOnTheGameTimer)
{
    view->Setup(10, 10, nullptr);
    view->ShowCellHint(CellPoint(2, 2), "");
    view->SetTimer(MakeCounted<Timer>());
    IntrusivePtr<SceneNode> oldRoot = view->GetRoot();
    view->Clear();
    EXPECT_NE(view->GetRoot(), oldRoot);
    EXPECT_FALSE(oldRoot->IsAlive());
    EXPECT_FALSE(view->GetRoot()->HasChildren());
    EXPECT_EQ(view->GetRoot()->GetPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(view->GetRoot()->GetTimer(), Application::Instance()->GetGameTimer());
    EXPECT_EQ(view->GetTimer(), Application::Instance()->GetGameTimer());
    EXPECT_EQ(view->GetHintCell(), CellPoint(-1, -1));
    EXPECT_FALSE(view->GetOverlay());
    EXPECT_FALSE(view->GetBackground());
}

TEST_F(BattleMapView, TheCellHintPointsAtItsCellAndScrollsThere)
{
    std::vector<std::string> texts;
    // The view asks this callback for the callout node and then places it. The list records how
    // often it was asked, and the child shows that the layer is passed down.
    view->onHintCalloutRequested = [&texts](const std::string& text) {
        texts.push_back(text);
        auto callout = MakeCounted<SceneNode>();
        callout->Attach(MakeCounted<SceneNode>());
        callout->SetTimer(Application::Instance()->GetGameTimer(), true, true);
        return callout;
    };
    view->Setup(10, 10, nullptr);
    view->ShowCellHint(CellPoint(3, 4), "walk here");
    IntrusivePtr<SceneNode> hint = view->GetHint();
    ASSERT_TRUE(hint);
    EXPECT_EQ(texts, std::vector<std::string> { "walk here" });
    const Vector3 point = view->CellToScreen(CellPoint(3, 4), false);
    // Cell (3, 4) lies at (-60, 15), so the callout goes 55 px above it to (-60, -40). The scroll
    // target (60, -15) is the negated point, which brings the cell to the middle of the screen.
    EXPECT_EQ(hint->GetPosition(), Vector3(point.x, point.y - 55, -20));
    EXPECT_EQ(hint->GetLayer(), 6);
    EXPECT_EQ(DynamicPtrCast<SceneNode>(hint->GetChildren()->Nodes().front())->GetLayer(), 6);
    EXPECT_EQ(hint->GetParent(), view->GetRoot().Get());
    EXPECT_EQ(view->GetHintCell(), CellPoint(3, 4));
    EXPECT_EQ(view->GetScrollTarget(), Vector2(-point.x, -point.y));
    EXPECT_EQ(view->GetScrollPosition(), Vector2(0, 0)) << "smoothly";

    view->SetScrollPosition(Vector2(7, 7));
    ASSERT_TRUE(view->ScrollTo(Vector2(7, 7), true));
    view->ShowCellHint(CellPoint(5, 5), "");
    EXPECT_FALSE(view->GetHint());
    EXPECT_FALSE(hint->IsAlive());
    EXPECT_EQ(hint->GetParent(), nullptr);
    EXPECT_EQ(view->GetHintCell(), CellPoint(5, 5));
    EXPECT_EQ(view->GetScrollTarget(), Vector2(7, 7)) << "an empty text does not scroll";

    view->ShowCellHint(CellPoint(1, 1), "again");
    ASSERT_TRUE(view->GetHint());
    // A cell off the map removes the callout without asking for a new one, so only two texts are
    // counted.
    view->ShowCellHint(CellPoint(-1, 1), "gone");
    EXPECT_FALSE(view->GetHint());
    EXPECT_EQ(texts.size(), 2u);

    // Clearing the callback also takes the reference to the local list off the view, which the
    // test does not own.
    view->onHintCalloutRequested = nullptr;
    view->ShowCellHint(CellPoint(2, 2), "no callout maker");
    EXPECT_FALSE(view->GetHint());
}

// The highlight is one quad for the whole rectangle, with each vertex taken from the outermost
// cell on its side. On 10x10 cell (2, 2) is centred on (-150, 0), so its left corner is (-180, 0);
// cell (4, 2) is centred on (-90, -30), so its top is (-90, -45). The node stays at x = 0, y = 0
// because the vertices carry the place.
TEST_F(BattleMapView, OneHighlightStretchesOverTheCellRectangle)
{
    TempFolder folder;
    UseDataPrototypes(folder);
    view->Setup(10, 10, nullptr);
    view->ShowCellHighlight(CellPoint(2, 2), CellPoint(4, 3));
    IntrusivePtr<SceneNode> first = view->GetHighlight();
    ASSERT_NE(first, nullptr);
    const SpriteGeometry& geometry = first->GetGeometry();
    // The left corner of (2, 2), the top of (4, 2), the right of (4, 3) and the bottom of (2, 3).
    EXPECT_EQ(geometry.vertexOffsets[0], Vector2(-180, 0));
    EXPECT_EQ(geometry.vertexOffsets[1], Vector2(-90, -45));
    EXPECT_EQ(geometry.vertexOffsets[2], Vector2(-30, -15));
    EXPECT_EQ(geometry.vertexOffsets[3], Vector2(-120, 30));
    EXPECT_EQ(first->GetPosition(), Vector3(0, 0, -2.1f));
    EXPECT_EQ(first->GetLayer(), 0);
    EXPECT_EQ(first->GetParent(), view->GetRoot().Get());

    // A new highlight replaces the old node instead of reshaping it, and a first cell off the map
    // removes it without a successor.
    view->ShowCellHighlight(CellPoint(1, 1), CellPoint(1, 1));
    EXPECT_NE(view->GetHighlight(), first);
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_FALSE(first->IsAlive());
    IntrusivePtr<SceneNode> second = view->GetHighlight();
    view->ShowCellHighlight(CellPoint(-1, -1), CellPoint(0, 0));
    EXPECT_EQ(view->GetHighlight(), nullptr);
    EXPECT_EQ(second->GetParent(), nullptr);
    EXPECT_EQ(view->GetScrollTarget(), Vector2(0, 0));
}

TEST(CreateBarNode, AFramedGroundAndAFillInTheColourOfTheClampedFraction)
{
    Application::Instance();
    struct Case {
        float fraction;
        float width;
        uint32_t color;
    };
    const Case cases[] = {
        { 0.25f, 10, 0xFFFF3300 },
        { 0.2f, 8, 0xFFFF3300 },
        { 0.33f, 13.2f, 0xFFFFFF00 },
        { 0.5f, 20, 0xFFFFFF00 },
        { 0.66f, 26.4f, 0xFFBFF354 },
        { 1.5f, 40, 0xFFBFF354 },
        { 3, 40, 0xFFBFF354 },
        { -1, 0, 0xFFFF3300 },
        { NAN, 0, 0xFFFF3300 },
    };
    for (const Case& test : cases) {
        IntrusivePtr<SceneNode> bar = CreateBarNode(true, 40, 2, test.fraction);
        EXPECT_EQ(bar->GetGeometry().width, 0) << "the root draws nothing itself";
        EXPECT_EQ(bar->GetRotation(), 0);
        const auto& parts = bar->GetChildren()->Nodes();
        ASSERT_EQ(parts.size(), 3u);
        // The parts are told apart by child order. Each has a z 0.1 smaller and so lies in front
        // of the one before; the 40x2 ground leaves 1 px of the 42x4 frame showing all round.
        auto frame = DynamicPtrCast<SceneNode>(parts[0]);
        auto ground = DynamicPtrCast<SceneNode>(parts[1]);
        auto fill = DynamicPtrCast<SceneNode>(parts[2]);
        EXPECT_EQ(frame->GetGeometry().width, 42);
        EXPECT_EQ(frame->GetGeometry().height, 4);
        EXPECT_EQ(frame->GetGeometry().colors[0], 0xFF1FB013u);
        EXPECT_EQ(frame->GetPosition(), Vector3(0, 0, -10));
        EXPECT_EQ(ground->GetGeometry().width, 40);
        EXPECT_EQ(ground->GetGeometry().height, 2);
        EXPECT_EQ(ground->GetGeometry().colors[2], 0xFF000000u);
        EXPECT_EQ(ground->GetPosition(), Vector3(0, 0, -10.1f));
        EXPECT_FLOAT_EQ(fill->GetGeometry().width, test.width) << test.fraction;
        EXPECT_EQ(fill->GetGeometry().height, 2);
        EXPECT_EQ(fill->GetGeometry().anchorX, 0) << "grows from the left edge";
        EXPECT_EQ(fill->GetGeometry().colors[3], test.color) << test.fraction;
        // With the anchor at its left edge and x at minus half the length of 40, the fill starts
        // at the ground's left edge whatever its width.
        EXPECT_EQ(fill->GetPosition(), Vector3(-20, 0, -10.2f));
    }
    IntrusivePtr<SceneNode> upright = CreateBarNode(false, 40, 2, 0.5f);
    EXPECT_FLOAT_EQ(upright->GetRotation(), -std::numbers::pi_v<float> / 2);
}

}
