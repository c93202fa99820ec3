/*
 * Checks single nodes and small trees without registering them in a graph. The tests build quads,
 * attach them to each other, change a parent or a child and read back what the tree makes of it:
 * world transform, alpha, blend mode, bounds, clip rectangle, expiry. Values that depend on time
 * come from a NodeClock that has to exist before the nodes are updated or given a lifetime.
 * Expected numbers are mostly worked out by hand from the parent's and the child's own values. The
 * maths helpers for sine, cosine and polynomials are tested here too.
 */
#include "core/app/Application.h"
#include "media/FastMath.h"
#include "media/SceneGraph.h"
#include "media/SceneNode.h"
#include "support/LogCapture.h"
#include "support/NodeClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The two -1 arguments leave the anchor to Init, which puts it in the middle. The bounds test
// relies on this: a quad 10 wide at x = -10 reaches from -15 to -5.
IntrusivePtr<SceneNode> Quad(float width, float height)
{
    auto node = MakeCounted<SceneNode>();
    SpriteGeometry g;
    g.Init(width, height, -1, -1);
    node->SetGeometry(g);
    return node;
}

TEST(FastMath, TableSineAndCosineAndPolynomials)
{
    struct Case {
        float angle;
        float cosine;
        float sine;
    };
    // The last two angles lie beyond one full turn, one on either side of zero, so the lookup has
    // to wrap both ways.
    const Case cases[] = {
        { 0.0f, 1.0f, 0.0f },
        { 1.5707964f, 0.0f, 1.0f },
        { 3.1415927f, -1.0f, 0.0f },
        { -1.5707964f, 0.0f, -1.0f },
        { 7.0f, std::cos(7.0f), std::sin(7.0f) },
        { -100.0f, std::cos(-100.0f), std::sin(-100.0f) },
    };
    for (const Case& c : cases) {
        // The tolerance allows for the error of a table lookup; an exact comparison would fail
        // between table entries.
        EXPECT_NEAR(FastCos(c.angle), c.cosine, 0.002f) << c.angle;
        EXPECT_NEAR(FastSin(c.angle), c.sine, 0.002f) << c.angle;
    }
    // Coefficients start with the constant term: 1 + 2 * 2 + 3 * 4 = 17. The reverse order would
    // give 11.
    EXPECT_FLOAT_EQ(EvaluatePolynomial({ 1, 2, 3 }, 2), 17);
    EXPECT_FLOAT_EQ(EvaluatePolynomial({}, 2), 0);
}

TEST(Nodes, TreeClockAndExpiry)
{
    NodeClock clock;
    auto root = Quad(1, 1);
    auto child = Quad(1, 1);
    auto grandchild = Quad(1, 1);
    // Serial numbers go up by one for a newly made node, so this holds only while nothing else
    // makes a node between the two.
    EXPECT_EQ(child->GetSerial(), root->GetSerial() + 1);
    EXPECT_TRUE(root->Attach(child));
    EXPECT_TRUE(child->Attach(grandchild));
    EXPECT_TRUE(root->Attach(child)) << "attaching twice changes nothing";
    EXPECT_EQ(root->GetChildren()->Size(), 1u);
    EXPECT_EQ(child->GetParent(), root.Get());
    EXPECT_EQ(root->CollectDescendants()->Size(), 2u);
    // A node without descendants returns null rather than an empty list, so callers must test the
    // result before using it.
    EXPECT_EQ(grandchild->CollectDescendants(), nullptr);

    child->SetExpiry(clock.Now());
    EXPECT_FALSE(child->IsAlive()) << "expiry equal to now is dead";
    child->SetLifetime(10);
    EXPECT_TRUE(child->IsAlive());
    // Killing sets the expiry to 1, a time long past, because 0 stands for no expiry. With true it
    // reaches the direct children and stops there.
    root->Kill(true);
    EXPECT_EQ(root->GetExpiry(), 1);
    EXPECT_EQ(child->GetExpiry(), 1);
    EXPECT_EQ(grandchild->GetExpiry(), 0) << "grandchildren are not killed";

    // Detaching through a node that is not the parent fails and leaves the tree as it was, so the
    // proper call after it still succeeds.
    EXPECT_FALSE(grandchild->Detach(child, false));
    EXPECT_TRUE(root->Detach(child, false));
    EXPECT_EQ(child->GetParent(), nullptr);
}

TEST(Nodes, CopiesKeepSerialTimesAndShareTheTexture)
{
    NodeClock clock;
    auto root = Quad(4, 4);
    root->SetTexture(MakeCounted<TextureData>(""), false);
    root->SetExpiry(500);
    root->Attach(Quad(2, 2));
    root->SetPrototype(MakeCounted<NodePrototype>());
    // The argument decides whether the prototype goes into the copy. The children are cloned as
    // well, while the texture remains one object used by both trees.
    IntrusivePtr<HierarchyNode> copy = root->CloneTree(false);
    auto scene = DynamicPtrCast<SceneNode>(copy);
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->GetSerial(), root->GetSerial());
    EXPECT_EQ(scene->GetExpiry(), 500);
    EXPECT_EQ(scene->GetTexture(), root->GetTexture());
    EXPECT_FALSE(scene->HasPrototype());
    EXPECT_TRUE(root->CloneTree(true)->HasPrototype());
    ASSERT_EQ(scene->GetChildren()->Size(), 1u);
    EXPECT_NE(scene->GetChildren()->Nodes()[0], root->GetChildren()->Nodes()[0]);
    EXPECT_TRUE(scene->NeedsPurge());

    auto spawner = Quad(1, 1);
    spawner->SetPrototype(MakeCounted<NodePrototype>());
    spawner->SetExpiry(100);
    root->Attach(spawner);
    // The shift goes down the tree: 500 becomes 1500. A time of 0 is not moved, since adding to it
    // would turn a node without expiry into one that dies. Nodes with a prototype are passed over.
    root->ShiftTime(1000, true);
    EXPECT_EQ(root->GetExpiry(), 1500);
    EXPECT_EQ(root->GetChildren()->Nodes()[0]->GetExpiry(), 0) << "no expiry stays 0";
    EXPECT_EQ(spawner->GetExpiry(), 100) << "spawners keep their times";
}

TEST(Nodes, SecondTimerIsLoggedButTaken)
{
    NodeClock clock;
    IntrusivePtr<LogCapture> log = LogCapture::AttachToMainLog();
    auto node = Quad(1, 1);
    auto child = Quad(1, 1);
    node->Attach(child);
    auto timer = MakeCounted<Timer>();
    // The first true hands the timer to the children too. No warning is due, as the node had no
    // timer assigned before.
    node->SetTimer(timer, true, false);
    EXPECT_EQ(child->GetTimer(), timer);
    EXPECT_FALSE(log->Contains("Another HierarchyNode::SetTimer"));
    // The second assignment is the one that warns. The warning does not block it: the node ends up
    // with the new timer.
    node->SetTimer(Application::Instance()->GetTimer(), false, false);
    EXPECT_TRUE(log->ContainsAtLevel("Another HierarchyNode::SetTimer invoke on node where timer was already assigned. "
                                     "See function details.",
        LogLevelWarning.value));
    EXPECT_EQ(node->GetTimer(), Application::Instance()->GetTimer());
}

TEST(Nodes, WorldTransformFollowsTheParent)
{
    auto parent = Quad(1, 1);
    auto child = Quad(1, 1);
    parent->Attach(child);
    parent->SetPosition(100, 50, 3);
    parent->SetRotation(1.5707964f, true);
    parent->SetScale(2, 3);
    child->SetPosition(10, 5, 1);
    // The child's offset is scaled first, then turned, then moved: (10, 5) becomes (20, 15) under
    // scale (2, 3), (-15, 20) after a quarter turn, and (85, 70) once the parent's position is
    // added. Scaling after the turn would give another point.
    EXPECT_NEAR(child->GetWorldPosition().x, 100 - 15, 0.1f);
    EXPECT_NEAR(child->GetWorldPosition().y, 50 + 20, 0.1f);
    EXPECT_FLOAT_EQ(child->GetWorldPosition().z, 4);
    EXPECT_NEAR(child->GetWorldRotation(), 1.5707964f, 1e-6f);
    EXPECT_EQ(child->GetWorldScale(), Vector2(2, 3));

    parent->Detach(child, false);
    EXPECT_EQ(child->GetWorldPosition(), Vector3(10, 5, 1)) << "a detached node is its own root";
    // The draw position has its origin at (400, 300) from the world's, so (10, 5) is drawn at
    // (410, 305).
    EXPECT_EQ(child->GetDrawPosition(), Vector2(410, 305));
}

TEST(Nodes, ChildrenKeepTheirOrderThroughManyDetaches)
{
    constexpr int kChildren = 100;
    auto parent = Quad(1, 1);
    std::vector<IntrusivePtr<SceneNode>> children;
    for (int i = 0; i < kChildren; ++i) {
        children.push_back(Quad(1, 1));
        EXPECT_TRUE(parent->Attach(children.back()));
    }
    parent->Attach(children[5]);
    EXPECT_EQ(parent->GetChildren()->Size(), static_cast<size_t>(kChildren)) << "attached once";
    // This removes indices 0, 3 and so on up to 99, which is 34 children and leaves 66. Gaps all
    // along the list show whether the rest keep their places and can still be found.
    for (int i = 0; i < kChildren; i += 3)
        EXPECT_TRUE(parent->Detach(children[i], false));
    EXPECT_FALSE(parent->Detach(children[0], false)) << "already gone";
    EXPECT_FALSE(parent->GetChildren()->Contains(children[3].Get()));
    EXPECT_TRUE(parent->GetChildren()->Contains(children[4].Get()));
    // A child that comes back goes to the end, not to its old place, so the expected list has it
    // last and holds 67 nodes.
    parent->Attach(children[0]);

    std::vector<HierarchyNode*> expected;
    for (int i = 0; i < kChildren; ++i) {
        if (i % 3 != 0)
            expected.push_back(children[i].Get());
    }
    expected.push_back(children[0].Get());
    std::vector<HierarchyNode*> order;
    for (const IntrusivePtr<HierarchyNode>& child : parent->GetChildren()->Nodes())
        order.push_back(child.Get());
    EXPECT_EQ(order, expected);
    EXPECT_EQ(parent->GetChildren()->Size(), expected.size());
    EXPECT_EQ(children[3]->GetParent(), nullptr);
}

TEST(Nodes, AlphaIsInheritedWhereTheParentSaysSo)
{
    auto parent = Quad(2, 2);
    auto child = Quad(2, 2);
    parent->SetColor(0x80FFFFFF);
    parent->Attach(child);
    child->SetColor(0x80102030);
    // Alphas are multiplied and divided by 255 in whole numbers: 128 * 128 / 255 = 64. The same
    // result must reach the sprite's corner colours, whose other bits stay the child's own.
    EXPECT_EQ(child->GetEffectiveAlpha(0), 0x80 * 0x80 / 255);
    EXPECT_EQ(child->GetSprite()->GetColor(2), (static_cast<uint32_t>(0x80 * 0x80 / 255) << 24) | 0x102030u);

    parent->SetAlpha(0xFF);
    EXPECT_EQ(child->GetEffectiveAlpha(3), 0x80) << "a parent's change reaches the child";

    SpriteGeometry g = parent->GetGeometry();
    // With this off the parent's alpha no longer counts for its children, so the child shows its
    // own 0x80 even when the parent falls to 0x10.
    g.colorAppliesToChild = false;
    parent->SetGeometry(g);
    parent->SetAlpha(0x10);
    parent->UpdateColor();
    EXPECT_EQ(child->GetEffectiveAlpha(0), 0x80);

    parent->SetColor(0xFF000000);
    child->GetGeometry();
    SpriteGeometry corners = child->GetGeometry();
    corners.SetColors(0xFF000000, 0xFFFF0000, 0xFFFF0000, 0xFF000000);
    child->SetGeometry(corners);
    // Half way between black and full red is 127.5, cut to 0x7F.
    EXPECT_EQ(child->ColorAt(0.5f, 0.5f), 0xFF7F0000u);
    // Coordinates outside 0 to 1 are clamped, so (2, -1) reads the corner at (1, 0), which is red.
    EXPECT_EQ(child->ColorAt(2.0f, -1.0f), 0xFFFF0000u);
}

TEST(Nodes, AColourGivenOnceIsDrawnAtItsAlphaThroughTheTree)
{
    // root -> picture -> part, and beside the part a panel that keeps its alpha from its children.
    auto root = Quad(2, 2);
    auto picture = Quad(2, 2);
    auto part = Quad(2, 2);
    auto panel = Quad(2, 2);
    auto onPanel = Quad(2, 2);
    SpriteGeometry g = panel->GetGeometry();
    // The panel cuts the inheritance, so its child cannot receive the alpha from above and must
    // still come out at the same value when the colour is given once.
    g.colorAppliesToChild = false;
    panel->SetGeometry(g);
    root->Attach(picture);
    picture->Attach(part);
    picture->Attach(panel);
    panel->Attach(onPanel);

    root->SetColorRecursive(0x60000000, true);
    // The alpha shrinks at each level: 96 for the root, 96 * 96 / 255 = 36 for the picture, 36 *
    // 96 / 255 = 13 for the part, which is 0x0D.
    EXPECT_EQ(part->ColorAt(0.5f, 0.5f), 0x0D000000u) << "recursively the alpha is taken at every level";

    root->SetColorOnce(0x60000000);
    for (const IntrusivePtr<SceneNode>& node : { root, picture, part, panel, onPanel })
        EXPECT_EQ(node->ColorAt(0.5f, 0.5f), 0x60000000u);
}

TEST(Nodes, BlendModeStopsAtAnUnchangedNode)
{
    auto parent = Quad(1, 1);
    auto child = Quad(1, 1);
    parent->Attach(child);
    child->SetBlendMode(BLEND_COLORADD, false);
    // The parent has this mode already, so the recursive call stops at it and the child keeps its
    // own. Setting 0 next is a real change for the parent and therefore goes on to the child.
    parent->SetBlendMode(BLEND_DEFAULT, true);
    EXPECT_EQ(child->GetBlendMode(), BLEND_COLORADD);
    parent->SetBlendMode(0, true);
    EXPECT_EQ(child->GetBlendMode(), 0);
    EXPECT_EQ(child->GetSprite()->GetBlendMode(), 0);
}

// One run of a sprite animation. Steps and frames must have the same length, because the test
// reads one frame per step by index.
struct AnimationCase {
    const char* name;
    int32_t first;
    int32_t last;
    int32_t current;
    int32_t fps;
    bool looped;
    bool forward;
    bool pingPong;
    std::vector<int64_t> steps; // ms between updates after the first
    std::vector<int32_t> frames; // current frame after each step
    // Direction after the last step. It differs from the starting direction when a ping-pong run
    // has turned round.
    bool endForward;
};

TEST(Nodes, SpriteFramesAdvanceWithTheClock)
{
    // At 30 frames a second a frame lasts 33 ms. Updates every 10 ms first pass that at 40 ms, and
    // counting starts again from there, so the next frame comes at 80, not 70. A second holds 30
    // such frames, three whole rounds of ten. Backward from 1, three frames go 0, 3, 2; ping-pong
    // from 2 goes 3, 2, 1. Above 1000 frames a second a frame still takes 1 ms, hence 3 frames in
    // 3 ms.
    const AnimationCase cases[] = {
        { "33 ms frames updated every 10 ms", 0, 9, 0, 30, true, true, false, { 10, 10, 10, 10, 10, 10, 10, 10 },
            { 0, 0, 0, 1, 1, 1, 1, 2 }, true },
        { "a pause of a second wraps a looped run", 0, 9, 0, 30, true, true, false, { 1000 }, { 0 }, true },
        { "a pause of a second stops an unlooped run at its end", 0, 9, 0, 30, false, true, false, { 1000 }, { 9 },
            true },
        { "backward, looped", 0, 3, 1, 10, true, false, false, { 300 }, { 2 }, false },
        { "ping-pong reflects at the end", 0, 3, 2, 10, true, true, true, { 300 }, { 1 }, false },
        { "unlooped ping-pong reflects once then stops", 0, 3, 2, 10, false, true, true, { 300, 500 }, { 1, 0 },
            false },
        { "ping-pong on one frame", 5, 5, 5, 10, true, true, true, { 300 }, { 5 }, true },
        { "no frames per second stays put", 0, 3, 1, 0, true, true, false, { 300, 300 }, { 1, 1 }, true },
        { "more than 1000 frames per second", 0, 3, 0, 2000, true, true, false, { 3 }, { 3 }, true },
    };
    for (const AnimationCase& c : cases) {
        SCOPED_TRACE(c.name);
        NodeClock clock;
        auto node = Quad(8, 8);
        SpriteAnimation a;
        a.enabled = true;
        a.playing = true;
        a.firstFrame = c.first;
        a.lastFrame = c.last;
        a.currentFrame = c.current;
        a.framesPerSecond = c.fps;
        a.looped = c.looped;
        a.forward = c.forward;
        a.pingPong = c.pingPong;
        node->SetAnimation(a);
        // The first update starts the count and must not move the frame; the steps below are
        // measured from it.
        node->Update();
        ASSERT_EQ(node->GetAnimation().currentFrame, c.current);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            clock.Advance(c.steps[i]);
            node->Update();
            EXPECT_EQ(node->GetAnimation().currentFrame, c.frames[i]) << "step " << i;
        }
        EXPECT_EQ(node->GetAnimation().forward, c.endForward);
    }
}

TEST(Nodes, BoundsAndAlignment)
{
    // A quad without size adds nothing to the bounds, which then fall back to the node's position.
    auto node = Quad(0, 0);
    node->SetPosition(7, 9, 0);
    Vector2 min;
    Vector2 max;
    node->GetBounds(min, max, true, true);
    EXPECT_EQ(min, Vector2(7, 9)) << "nothing counted: the local position";
    EXPECT_EQ(max, Vector2(7, 9));

    auto row = Quad(0, 0);
    auto left = Quad(10, 10);
    auto right = Quad(10, 10);
    row->Attach(left);
    row->Attach(right);
    left->SetPosition(-10, 0, 0);
    right->SetPosition(15, 0, 0);
    row->GetBounds(min, max, true, true);
    // The row has no size of its own, so its bounds come from the children: -10 - 5 on the left
    // and 15 + 5 on the right.
    EXPECT_EQ(min, Vector2(-15, -5));
    EXPECT_EQ(max, Vector2(20, 5));
    right->SetVisible(false, false, true);
    row->GetBounds(min, max, true, true);
    EXPECT_EQ(max, Vector2(-5, 5)) << "hidden quads do not count when asked";
    // Shown again, because the alignment below is worked out from both quads, from -15 to 20.
    right->SetVisible(true, false, true);

    // The middle of -15 to 20 is 2.5, which is floored to 2 before the row is moved back by it.
    // The top edge at -5 has to reach 0, so y becomes 5.
    row->AlignAt(Vector2(0, 0), SceneNode::kAlignHorizontalCentre, SceneNode::kAlignTop, true);
    EXPECT_EQ(row->GetPosition().x, -2) << "floor of 2.5";
    EXPECT_EQ(row->GetPosition().y, 5);
    // The right edge lies 20 from the row's position, so x becomes 80. The value 99 is no known
    // alignment and leaves y at 5.
    row->AlignAt(Vector2(100, 100), SceneNode::kAlignRight, 99, true);
    EXPECT_EQ(row->GetPosition(), Vector3(80, 5, 0));
}

TEST(Nodes, ClipRectangles)
{
    auto parent = Quad(10, 10);
    auto child = Quad(10, 10);
    parent->Attach(child);
    parent->SetBounds(0, 0, 100, 50);
    child->SetPosition(20, 10, 0);

    struct Case {
        const char* name;
        int32_t bounds[4];
        int32_t expected[4];
        bool empty;
    };
    // Rectangles are in the child's own space. The child stands at (20, 10), so the parent's 0, 0,
    // 100, 50 becomes -20, -10, 80, 40 there. Bounds with no width count as none. Where the two do
    // not meet, the left edge is pulled back to 80 and the result is marked empty.
    const Case cases[] = {
        { "none of its own: the parent's, shifted", { 0, 0, 0, 10 }, { -20, -10, 80, 40 }, false },
        { "reversed bounds are put in order", { 50, 30, 10, 5 }, { 10, 5, 50, 30 }, false },
        { "cut by the parent", { -30, 0, 10, 60 }, { -20, 0, 10, 40 }, false },
        { "wholly outside", { 90, 0, 120, 10 }, { 80, 0, 80, 10 }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        child->SetBounds(c.bounds[0], c.bounds[1], c.bounds[2], c.bounds[3]);
        VisualNode::ClipRect rect = child->GetClipRect();
        EXPECT_EQ(rect.left, c.expected[0]);
        EXPECT_EQ(rect.top, c.expected[1]);
        EXPECT_EQ(rect.right, c.expected[2]);
        EXPECT_EQ(rect.bottom, c.expected[3]);
        EXPECT_EQ(rect.empty, c.empty);
    }

    child->SetBounds(90, 0, 120, 10);
    auto grandchild = Quad(1, 1);
    child->Attach(grandchild);
    EXPECT_TRUE(grandchild->GetClipRect().empty) << "inside a node that shows nothing";

    parent->SetScale(2, 2);
    // Bounds of zero size switch the parent's clipping off, so only the child's own remain,
    // doubled by the parent's scale: -5 to 5 becomes -10 to 10.
    parent->SetBounds(0, 0, 0, 0);
    child->SetBounds(-5, -5, 5, 5);
    VisualNode::ClipRect scaled = child->GetClipRect();
    EXPECT_EQ(scaled.left, -10);
    EXPECT_EQ(scaled.bottom, 10);
}

}
