#include "battle/view/MapView.h"
#include "core/app/Application.h"
#include "media/CreateBarNode.h"
#include "support/DataItems.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MapView, CellsMapToTheDiamondGridAroundTheCentre)
{
    Application::Instance();
    MapView* view = MapView::Instance();
    view->Setup(10, 6, nullptr);
    EXPECT_EQ(view->CellToScreen(CellPoint(5, 3), false), Vector3(30, 0, 0));
    EXPECT_EQ(view->CellToScreen(CellPoint(6, 3), false), Vector3(60, -15, 0));
    EXPECT_EQ(view->CellToScreen(CellPoint(5, 4), false), Vector3(60, 15, 0));
    view->SetScroll(Vector3(1, 2, 0));
    EXPECT_EQ(view->CellToScreen(CellPoint(0, 0), true), Vector3(-210 + 1, 30 + 2, 0));

    auto node = MakeCounted<SceneNode>();
    node->Attach(MakeCounted<SceneNode>());
    view->PlaceNode(CellPoint(6, 3), node, false, 6);
    EXPECT_EQ(node->GetPosition(), Vector3(60, -15, -20));
    EXPECT_EQ(node->GetLayer(), 6);
    EXPECT_EQ(DynamicPtrCast<SceneNode>(node->GetChildren()->Nodes().front())->GetLayer(), 6);
    EXPECT_EQ(node->GetParent(), view->GetRoot().Get());
    view->PlaceNode(CellPoint(0, 0), nullptr, false, 1);
}

TEST(MapView, ABackgroundLiesOnLayerZeroUntilTheNextSetup)
{
    Application::Instance();
    MapView* view = MapView::Instance();
    auto background = MakeCounted<SceneNode>();
    background->SetLayer(3, false);
    view->Setup(4, 4, background);
    EXPECT_EQ(view->GetBackground(), background);
    EXPECT_EQ(background->GetLayer(), 0);
    EXPECT_EQ(background->GetParent(), view->GetRoot().Get());
    view->Setup(5, 5, nullptr);
    EXPECT_EQ(view->GetBackground(), nullptr);
    EXPECT_EQ(background->GetParent(), nullptr);
    EXPECT_EQ(view->GetWidth(), 5);
}

TEST(MapView, OneHighlightStretchesOverTheCellRectangle)
{
    Application::Instance();
    TempFolder folder;
    UseDataPrototypes(folder);
    MapView* view = MapView::Instance();
    view->Setup(10, 10, nullptr);
    view->ShowCellHighlight(CellPoint(2, 2), CellPoint(4, 3));
    IntrusivePtr<SceneNode> first = view->GetHighlight();
    ASSERT_NE(first, nullptr);
    const SpriteGeometry& geometry = first->GetGeometry();
    EXPECT_EQ(geometry.vertexOffsets[0], Vector2(0, 0));
    EXPECT_EQ(geometry.vertexOffsets[1], Vector2(60, -30));
    EXPECT_EQ(geometry.vertexOffsets[2], Vector2(90, -15));
    EXPECT_EQ(geometry.vertexOffsets[3], Vector2(30, 15));

    view->ShowCellHighlight(CellPoint(1, 1), CellPoint(1, 1));
    EXPECT_NE(view->GetHighlight(), first);
    EXPECT_EQ(first->GetParent(), nullptr);
    view->ShowCellHighlight(CellPoint(-1, -1), CellPoint(0, 0));
    EXPECT_EQ(view->GetHighlight(), nullptr);
}

TEST(CreateBarNode, TheFillShowsTheClampedFraction)
{
    Application::Instance();
    struct Case {
        float fraction;
        float width;
    };
    for (const Case& test : { Case { 0.25f, 10 }, Case { -1, 0 }, Case { 3, 40 }, Case { NAN, 0 } }) {
        IntrusivePtr<SceneNode> bar = CreateBarNode(0, 40, 2, test.fraction);
        EXPECT_EQ(bar->GetGeometry().width, 40);
        auto fill = DynamicPtrCast<SceneNode>(bar->GetChildren()->Nodes().front());
        EXPECT_EQ(fill->GetGeometry().width, test.width) << test.fraction;
        EXPECT_EQ(fill->GetPosition().x, -20);
    }
}

}
