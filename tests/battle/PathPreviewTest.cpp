/*
 * Checks the walk preview that follows the pointer in a battle: the drawn path, the ghost, the
 * cost label, the cursor and the flag that says whether a walk may start. The tests put a route
 * search in place, let UpdatePathPreview run for a cell and a number of points, then read the
 * scene nodes under battle->pathNode, the requested cursor and the labels caught by an event
 * probe. The route search must be there first, because the path is taken from it. The last test
 * looks at how that search is built from units, obstacles and traps.
 */
#include "ActionBattle.h"

#include "battle/view/GameScreen.h"
#include "battle/view/MapView.h"
#include "gui/NodeTemplateCache.h"
#include "model/world/GameTrap.h"
#include "model/world/RouteManager.h"
#include "media/SceneGraph.h"
#include "support/SceneChildren.h"
#include "support/SceneGraphSetUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kSensor = 60202;

class PathPreview : public ActionBattle {
protected:
    PathPreview()
    {
        // The probe sees every reported operation, so it filters by name. A label call whose cost,
        // argument 4, is zero is left out, which lets a test read an empty list as "no cost
        // shown".
        battle->SetEventProbe([this](const std::string& operation, const std::vector<int64_t>& arguments) {
            if (operation == "ShowApCostLabel" && arguments[4] > 0)
                labels.push_back(arguments);
        });
    }
    // The probe captures this and writes to labels, so it has to go before the members do; the
    // base class is torn down after them.
    ~PathPreview() override { battle->SetEventProbe(nullptr); }

    int32_t Cursor() const { return battle->gameScreen->GetRequestedCursor(); }

    // The actor alone in the bottom row of an open field of that size, its route search from there.
    void OpenField(int32_t side)
    {
        // The actor's cell and the start of the search must agree. The cursor is set to -1 so that
        // a preview that leaves it alone can be told from one that sets it.
        UnitOf(kActor)->cell = CellPoint(0, 11);
        battle->routeManager = MakeCounted<RouteManager>(MakeCounted<Matrix<int32_t>>(side, side), CellPoint(0, 11));
        battle->gameScreen->SetCursor(-1);
    }

    // Clears the labels first, so a test sees those of the latest preview alone, even when it
    // previews twice.
    void Preview(const CellPoint& cell, int32_t points)
    {
        labels.clear();
        battle->cursorCell = cell;
        battle->UpdatePathPreview(points);
    }

    // Interpolates between two cell positions on the screen: share 0 gives from, 1 gives to, and
    // 0.5 the middle of the step.
    static Vector2 At(const CellPoint& from, const CellPoint& to, float share)
    {
        const Vector3 a = MapView::Instance()->CellToScreen(from, false);
        const Vector3 b = MapView::Instance()->CellToScreen(to, false);
        return Vector2(a.x + (b.x - a.x) * share, a.y + (b.y - a.y) * share);
    }

    std::vector<std::vector<int64_t>> labels;
};

TEST_F(PathPreview, ThePointsPayTheThickStepsAndTheGhostStandsWhereTheyRunOut)
{
    OpenField(12);
    Preview(CellPoint(5, 11), 3);
    ASSERT_TRUE(battle->pathNode);
    EXPECT_TRUE(battle->pathInReach);
    EXPECT_EQ(Cursor(), -1) << "too long, yet in reach: the cursor stays";
    const std::vector<IntrusivePtr<SceneNode>> parts = Children(*battle->pathNode);
    ASSERT_EQ(parts.size(), 3u) << "thick line, thin line, ghost";
    // Steps 1 to 3 thick, 3 to 5 thin: a line from a quarter to three quarters of each step.
    const std::vector<IntrusivePtr<SceneNode>> thick = Children(*parts[0]);
    const std::vector<IntrusivePtr<SceneNode>> thin = Children(*parts[1]);
    // Three steps make five parts: indexes 0 and 4 are the middles of the first and last step, and
    // 1 to 3 fill the way between them. The thin list has the same shape.
    ASSERT_EQ(thick.size(), 5u);
    ASSERT_EQ(thin.size(), 5u);
    // Both lines have the same green and differ in the top byte, 0xFF against 0x66, so the unpaid
    // part looks fainter as well as thinner.
    EXPECT_EQ(thick[0]->GetGeometry().colors[0], 0xFF00FF00u);
    EXPECT_EQ(thin[0]->GetGeometry().colors[0], 0x6600FF00u);
    EXPECT_GT(thick[0]->GetGeometry().height, thin[0]->GetGeometry().height);
    // Each line segment stands at its middle; the first of each list spans one step's middle half.
    const std::vector<CellPoint> path = battle->routeManager->GetPath(CellPoint(5, 11), false);
    // Five steps give six cells, as the path begins with the actor's own cell. With 3 points the
    // unit gets as far as path[3].
    ASSERT_EQ(path.size(), 6u);
    const auto expectMiddle = [](const SceneNode& line, const Vector2& point, const char* what) {
        EXPECT_NEAR(line.GetPosition().x, point.x, 0.001f) << what;
        EXPECT_NEAR(line.GetPosition().y, point.y, 0.001f) << what;
    };
    expectMiddle(*thick[0], At(path[0], path[1], 0.5f), "first thick step");
    expectMiddle(*thick[4], At(path[2], path[3], 0.5f), "last thick step");
    // The thin line starts on the same step on which the thick one ends, path[2] to path[3], so
    // the two overlap there.
    expectMiddle(*thin[0], At(path[2], path[3], 0.5f), "first thin step");
    expectMiddle(*thin[4], At(path[4], path[5], 0.5f), "last thin step");
    // The line width is state of a shared cache; drawing two widths must leave it at 1, or lines
    // drawn later by others would change.
    EXPECT_EQ(NodeTemplateCache::Instance()->GetLineWidth(), 1.0f);
    EXPECT_EQ(parts[2]->GetPosition().x, MapView::Instance()->CellToScreen(path[3], false).x);
    EXPECT_EQ(parts[2]->GetLayer(), 4);
    EXPECT_EQ(battle->pathNode->GetLayer(), 3);
    EXPECT_EQ(battle->pathNode->GetParent(), MapView::Instance()->GetRoot().Get());
    const Vector3 cursor = MapView::Instance()->CellToScreen(CellPoint(5, 11), true);
    ASSERT_EQ(labels.size(), 1u);
    // Argument 4 is the cost of the whole way, five for five steps, although just 3 points are
    // there to pay for it.
    EXPECT_EQ(labels[0], (std::vector<int64_t> { std::lround(cursor.x), std::lround(cursor.y), 1, 5, 5, 1 }));
}

// The path and the ghost belong to the map, under every panel of the battle screen, and the bottom bar hides what
// lies under it; the cost by the pointer is drawn over the panels, the bar and the pet button among them.
TEST_F(PathPreview, TheWalkLiesUnderTheBattlePanelsAndItsCostOverThem)
{
    OpenField(12);
    Preview(CellPoint(5, 11), 3);
    ASSERT_TRUE(battle->pathNode && battle->apCostNode);
    GameScreen& screen = *battle->gameScreen;
    const HierarchyNode* path = battle->pathNode.Get();
    const HierarchyNode* cost = battle->apCostNode.Get();
    const HierarchyNode* bar = screen.GetComponent("cinema")->GetNode().Get();
    const HierarchyNode* pet = screen.petButton->GetNode().Get();
    const HierarchyNode* panels = screen.GetRootComponent()->GetNode().Get();
    SceneGraph* graph = SceneGraph::Instance();
    // The render order is read after a frame has been drawn, so the nodes the preview has just
    // added are in it.
    RenderFrame(graph);
    // The drawn nodes in the drawing order, each by the nearest of those trees that holds it.
    std::vector<const HierarchyNode*> trees;
    for (const IntrusivePtr<HierarchyNode>& node : graph->GetRenderOrder()) {
        auto* visual = dynamic_cast<VisualNode*>(node.Get());
        if (!visual || !visual->IsVisible())
            continue;
        const HierarchyNode* tree = nullptr;
        // Climbs from the drawn node and stops at the first of the five roots it meets. The
        // nearest one wins, so a node of the bar counts for the bar even if the bar hangs below
        // the panels' root.
        for (const HierarchyNode* up = node.Get(); up && !tree; up = up->GetParent()) {
            for (const HierarchyNode* root : { path, cost, bar, pet, panels })
                tree = up == root ? root : tree;
        }
        // Nodes outside the five trees are kept as null, so the indexes stay those of the drawing
        // order.
        trees.push_back(tree);
    }
    const auto first = [&trees](const HierarchyNode* tree) {
        return std::find(trees.begin(), trees.end(), tree) - trees.begin();
    };
    // Turns a reverse position into a forward index: among 5 entries a match at index 3 is one
    // step from rbegin, four from rend, and 4 - 1 = 3. A tree that is absent gives -1.
    const auto last = [&trees](const HierarchyNode* tree) {
        return trees.rend() - std::find(trees.rbegin(), trees.rend(), tree) - 1;
    };
    // Every tree must have been drawn. Otherwise last(path) would be -1 and the comparisons below
    // would pass without showing anything.
    for (const HierarchyNode* tree : { path, cost, bar, pet, panels })
        ASSERT_LT(first(tree), static_cast<ptrdiff_t>(trees.size()));
    for (const HierarchyNode* panel : { bar, pet, panels }) {
        EXPECT_LT(last(path), first(panel)) << "a part of the walk over a panel";
        EXPECT_GT(first(cost), last(panel)) << "the cost under a panel";
    }
    EXPECT_EQ(screen.GetComponent("cinema")->GetNode()->GetAlpha(), 0xFF) << "the map shows through the bottom bar";
}

TEST_F(PathPreview, TheCursorSaysWhetherAWalkMayStart)
{
    // With 3 points, cell (3, 11) makes a path of 4 cells, start included, and sets cursor 10.
    // Cell (15, 11) makes 16 cells and is still in reach; (16, 11) makes 17 and turns the path to
    // another colour. Colour 0 marks the case in which no path is drawn.
    const struct {
        const char* name;
        CellPoint cell;
        int32_t points;
        int32_t cursor;
        bool inReach;
        uint32_t colour;
    } cases[] = {
        { "ap + 1 cells", { 3, 11 }, 3, 10, true, 0xFF00FF00 },
        { "16 cells", { 15, 11 }, 3, -1, true, 0xFF00FF00 },
        { "17 cells", { 16, 11 }, 3, 4, false, 0xFFFF0000 },
        { "nothing leads there", { 3, 11 }, 3, 4, false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenField(30);
        if (c.colour == 0) {
            auto walled = MakeCounted<Matrix<int32_t>>(30, 30);
            // Blocks the whole column x = 2, which parts the start at x = 0 from the goal at x = 3
            // with no way round.
            for (int y = 0; y < 30; ++y)
                walled->At(2, y) = RouteManager::kBlocked;
            battle->routeManager = MakeCounted<RouteManager>(walled, CellPoint(0, 11));
        }
        Preview(c.cell, c.points);
        EXPECT_EQ(Cursor(), c.cursor);
        EXPECT_EQ(battle->pathInReach, c.inReach);
        if (c.colour == 0) {
            EXPECT_FALSE(battle->pathNode);
            continue;
        }
        ASSERT_TRUE(battle->pathNode);
        EXPECT_EQ(Children(*Children(*battle->pathNode)[0])[0]->GetGeometry().colors[0], c.colour);
    }
}

TEST_F(PathPreview, AChestAddsAPointAndADoorBesideTheUnitOnlyItsCost)
{
    // The chest blocks its cell: the way stops beside it and opening it costs one more.
    ASSERT_TRUE(battle->routeManager->IsBlocked(CellPoint(5, 2)));
    Preview(CellPoint(5, 2), 10);
    // The path counts the start cell, so the steps are one fewer than its cells.
    const size_t steps = battle->routeManager->GetPath(CellPoint(5, 2), false).size() - 1;
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0][4], static_cast<int64_t>(steps + 1));
    ASSERT_TRUE(battle->pathNode);

    // The door's cell touches the actor's diagonally, so there is nothing to walk: the label shows
    // cost 1, and the path left by the chest preview must be gone.
    Preview(CellPoint(4, 6), 10);
    const Vector3 door = MapView::Instance()->CellToScreen(Item(kDoor)->cell, true);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0], (std::vector<int64_t> { std::lround(door.x), std::lround(door.y), 0, 1, 1, 0 }));
    EXPECT_FALSE(battle->pathNode);
    EXPECT_FALSE(battle->pathInReach);
}

TEST_F(PathPreview, WithoutPointsInAModeOrWalkingThePreviewOnlyGoes)
{
    // A walker without any cells is enough, as its mere presence counts as a walk in progress.
    const auto walking = [this] { battle->wayPointWalker = MakeCounted<UnitWayPointManager>(std::vector<CellPoint> {}); };
    const struct {
        const char* name;
        int32_t points;
        int32_t mode;
        bool walk;
    } cases[] = { { "no points", 0, 0, false }, { "a mode", 10, BattleController::kModeMedkit, false },
        { "a walk", 10, 0, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Preview(CellPoint(8, 2), 10);
        ASSERT_TRUE(battle->pathNode);
        // Holding the old node keeps it readable after the preview lets go of it, so IsAlive can
        // show that it was really destroyed and not just forgotten.
        const IntrusivePtr<SceneNode> before = battle->pathNode;
        battle->actionMode = c.mode;
        if (c.walk)
            walking();
        Preview(CellPoint(8, 2), c.points);
        EXPECT_FALSE(battle->pathNode);
        EXPECT_FALSE(before->IsAlive());
        EXPECT_FALSE(battle->pathInReach);
        EXPECT_TRUE(labels.empty());
        // The cases share one battle, so mode and walker are put back, or the next case could not
        // draw its first preview.
        battle->actionMode = 0;
        battle->wayPointWalker = nullptr;
    }
}

TEST_F(PathPreview, UnitsAndArmedForeignTrapsBlockTheRoutes)
{
    battle->passability = MakeCounted<Matrix<int32_t>>(12, 12);
    battle->passability->At(7, 5) = 4;
    // The two added traps have the same last argument but different prototypes. The kTrap one
    // blocks its cell and the kSensor one does not.
    battle->trapManager->AddTrap(MakeCounted<GameTrap>(kSensor, 43, CellPoint(8, 8), 2));
    battle->trapManager->AddTrap(MakeCounted<GameTrap>(kTrap, 44, CellPoint(10, 2), 2));
    // Must follow the changes above, as the rebuild reads passability, units and traps into a new
    // search.
    battle->RebuildRouteManager();
    ASSERT_TRUE(battle->routeManager);
    EXPECT_EQ(battle->routeManager->GetStart(), CellPoint(5, 5));
    const struct {
        const char* name;
        CellPoint cell;
        bool blocked;
    } cases[] = { { "an obstacle", { 7, 5 }, true }, { "the actor", { 5, 5 }, false }, { "a mate", { 6, 6 }, true },
        { "an enemy", { 5, 8 }, true }, { "an ally", { 3, 7 }, true }, { "a foreign mine", { 3, 5 }, true },
        { "another foreign mine", { 10, 2 }, true }, { "an own mine", { 9, 9 }, false },
        { "a foreign sensor", { 8, 8 }, false }, { "open ground", { 8, 2 }, false } };
    for (const auto& c : cases)
        EXPECT_EQ(battle->routeManager->IsBlocked(c.cell), c.blocked) << c.name;

    // Not in the own turn the search stays as it was.
    const IntrusivePtr<RouteManager> before = battle->routeManager;
    // In the rival's turn the rebuild leaves the search alone; comparing the pointers proves that
    // not even an equal copy replaced it.
    battle->turnPlayerId = kRivalId;
    battle->RebuildRouteManager();
    EXPECT_EQ(battle->routeManager, before);
}

} // namespace
