/*
 * Checks the labels that rise or fade over a battle cell, driven through MapView and read back
 * from its effect manager. The labels of one cell hang under a shared stack node that drifts
 * upwards, so a label's place on the screen comes from the stack, while its colour and scale come
 * from its own keyframes. Game time follows a manual clock, which makes expiry repeatable to the
 * millisecond. Finished stacks are dropped in the view's update, which the tests call themselves.
 */
#include "battle/view/CellEffectManager.h"
#include "battle/view/MapView.h"
#include "core/app/Application.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// World positions go through the scene's fast sine: a zero may come out as a tiny fraction.
testing::AssertionResult Near(const Vector3& actual, const Vector3& expected)
{
    const float tolerance = 0.001f;
    if (std::fabs(actual.x - expected.x) < tolerance && std::fabs(actual.y - expected.y) < tolerance
        && std::fabs(actual.z - expected.z) < tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

class CellLabels : public testing::Test {
protected:
    enum EAnimation { kRising, kFading };

    void SetUp() override
    {
        Application::Instance();
        Advance(1000);
        view = MapView::Instance();
        view->Setup(10, 10, nullptr);
    }

    // The clock moves first and both timers run after it, so that GameNow() and the view see the
    // new time at once.
    void Advance(int64_t milliseconds)
    {
        clock.AdvanceMilliseconds(milliseconds);
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetGameTimer()->Execute();
    }

    static int64_t GameNow() { return Application::Instance()->GetGameTimer()->GetTime(); }

    // A label of that size, anchored at its centre.
    static IntrusivePtr<SceneNode> Label(float width, float height)
    {
        auto node = MakeCounted<SceneNode>();
        SpriteGeometry geometry;
        geometry.Init(width, height, -1, -1);
        geometry.anchorX = width / 2;
        geometry.anchorY = height / 2;
        node->SetGeometry(geometry);
        return node;
    }

    // Lets one test body run over both kinds of label with the same arguments.
    void Animate(EAnimation animation, const IntrusivePtr<SceneNode>& label, int32_t delay, const CellPoint& cell)
    {
        if (animation == kRising)
            view->AnimateRisingLabel(label, delay, cell);
        else
            view->AnimateFadingLabel(label, delay, cell);
    }

    // Where the newest label of a cell belongs: 70 above the cell's screen point, as y grows
    // downwards.
    Vector2 Base(const CellPoint& cell) const
    {
        Vector3 point = view->CellToScreen(cell, false);
        return Vector2(point.x, point.y - 70);
    }

    // This is the manager's own list, so an index may name another stack once an update or a clear
    // has dropped one.
    const std::vector<IntrusivePtr<CellEffectRoot>>& Stacks() const { return view->GetEffects()->GetStacks(); }

    ManualClock clock;
    MapView* view { nullptr };
};

TEST_F(CellLabels, ANewLabelShowsAtTheBaseAndLiftsTheOlderOnes)
{
    for (EAnimation animation : { kRising, kFading }) {
        // The second pass uses the same cell; without the clear its labels would join the stack
        // left by the first pass.
        view->Clear();
        const CellPoint cell(3, 6);
        IntrusivePtr<SceneNode> first = Label(40, 20);
        IntrusivePtr<SceneNode> second = Label(30, 12);
        Animate(animation, first, 0, cell);
        Animate(animation, second, 0, cell);

        ASSERT_EQ(Stacks().size(), 1u);
        const IntrusivePtr<CellEffectRoot>& stack = Stacks().front();
        EXPECT_EQ(stack->GetBase(), Base(cell));
        EXPECT_EQ(stack->GetNode()->GetParent(), view->GetRoot().Get());
        // Labels get layer 6 on cell (2, 2) as well, in KeyFramesStartAfterTheDelay, so the value
        // does not follow the cell's row.
        EXPECT_EQ(stack->GetNode()->GetLayer(), 6);
        EXPECT_EQ(stack->GetNode()->GetVelocity(), Vector3(0, -20, 0));
        EXPECT_EQ(stack->GetNode()->GetTimer(), Application::Instance()->GetGameTimer());
        EXPECT_EQ(first->GetParent(), stack->GetNode().Get());
        EXPECT_EQ(second->GetParent(), stack->GetNode().Get());

        // Rising labels lie at depth -100 and fading ones at 0, whichever cell they are on.
        const float depth = animation == kRising ? -100.0f : 0.0f;
        EXPECT_TRUE(Near(second->GetWorldPosition(), Vector3(Base(cell).x, Base(cell).y, depth))) << animation;
        // The lift depends on the newcomer's height, not on the lifted label's own: 12 + 10 puts
        // the first label 22 above the base, and its height of 20 plays no part.
        EXPECT_TRUE(Near(first->GetWorldPosition(), Vector3(Base(cell).x, Base(cell).y - (12 + 10), depth)))
            << "above by the second's height and 10";
    }
}

TEST_F(CellLabels, LabelsOnDifferentCellsKeepToTheirOwnStacks)
{
    IntrusivePtr<SceneNode> one = Label(20, 30);
    IntrusivePtr<SceneNode> other = Label(20, 8);
    view->AnimateFadingLabel(one, 0, CellPoint(1, 1));
    view->AnimateFadingLabel(other, 0, CellPoint(8, 2));
    // A null label is ignored before a stack is made for its cell, so the count below stays at
    // two.
    view->AnimateFadingLabel(nullptr, 0, CellPoint(5, 5));
    view->AnimateRisingLabel(nullptr, 0, CellPoint(5, 5));
    ASSERT_EQ(Stacks().size(), 2u);
    EXPECT_EQ(Stacks()[0]->GetCell(), CellPoint(1, 1));
    EXPECT_EQ(Stacks()[1]->GetCell(), CellPoint(8, 2));
    EXPECT_TRUE(Near(one->GetWorldPosition(), Vector3(Base(CellPoint(1, 1)).x, Base(CellPoint(1, 1)).y, 0)));
    EXPECT_TRUE(Near(other->GetWorldPosition(), Vector3(Base(CellPoint(8, 2)).x, Base(CellPoint(8, 2)).y, 0)));
    EXPECT_EQ(view->GetEffects()->FindRoot(CellPoint(8, 2), false), Stacks()[1]);
    // With false the lookup adds nothing: a cell without labels gives null and the list keeps its
    // size.
    EXPECT_FALSE(view->GetEffects()->FindRoot(CellPoint(5, 5), false));
    EXPECT_EQ(Stacks().size(), 2u);
}

TEST_F(CellLabels, KeyFramesStartAfterTheDelay)
{
    // One expected keyframe, t being milliseconds after the label's start. The colour or scale
    // counts only if its flag is set.
    struct Frame {
        int64_t t;
        bool hasColor;
        uint32_t color;
        bool hasScale;
        float scale;
    };
    struct Case {
        EAnimation animation;
        int32_t delay;
        std::vector<Frame> frames;
    };
    // A rising label pops up in yellow at 1.2 times its size, settles to white at full size by 150
    // ms, and shrinks to nothing in its last 50 ms.
    const std::vector<Frame> rising { { 100, true, 0xFFFFFF00, true, 1.2f }, { 150, true, 0xFFFFFFFF, true, 1.0f },
        { 1450, false, 0, true, 1.0f }, { 1500, false, 0, true, 0.0f } };
    // A fading label keeps its size and ends by losing its alpha, the top byte of the colour.
    const std::vector<Frame> fading { { 150, true, 0xFFFFFFFF, false, 0 }, { 1450, true, 0xFFFFFFFF, false, 0 },
        { 1500, true, 0x00FFFFFF, false, 0 } };
    // A delayed label has one more keyframe, at the start itself, which keeps it transparent until
    // the delay is over: five instead of four when rising, four instead of three when fading.
    std::vector<Frame> risingLate { { 0, true, 0x00FFFFFF, true, 0.0f } };
    risingLate.insert(risingLate.end(), rising.begin(), rising.end());
    std::vector<Frame> fadingLate { { 0, true, 0x00FFFFFF, false, 0 } };
    fadingLate.insert(fadingLate.end(), fading.begin(), fading.end());
    const Case cases[] = { { kRising, 0, rising }, { kRising, 250, risingLate }, { kFading, 0, fading },
        { kFading, 250, fadingLate } };

    for (const Case& c : cases) {
        IntrusivePtr<SceneNode> label = Label(10, 10);
        // The child is there to show that the layer reaches the nodes below the label too.
        label->Attach(Label(4, 4));
        Animate(c.animation, label, c.delay, CellPoint(2, 2));
        // The delay pushes back the whole life of the label: with 250 it expires 1750 ms from now,
        // not 1500.
        const int64_t start = GameNow() + c.delay;
        EXPECT_EQ(label->GetTimer(), Application::Instance()->GetGameTimer());
        EXPECT_EQ(label->GetExpiry(), start + 1500);
        EXPECT_EQ(label->GetLayer(), 6);
        EXPECT_EQ(DynamicPtrCast<SceneNode>(label->GetChildren()->Nodes().front())->GetLayer(), 6);
        EXPECT_EQ(label->GetAlpha(), 0) << "invisible until it starts";
        EXPECT_EQ(label->GetScale(), c.animation == kRising ? Vector2(0, 0) : Vector2(1, 1));
        // The loop below looks up expected times only, so a surplus keyframe would show up in this
        // count alone.
        ASSERT_EQ(label->GetKeyframeCount(), c.frames.size()) << c.animation << " delay " << c.delay;
        for (const Frame& frame : c.frames) {
            IntrusivePtr<Keyframe> keyframe = label->FindKeyframe(start + frame.t);
            ASSERT_TRUE(keyframe) << c.animation << " at " << frame.t;
            EXPECT_EQ(keyframe->HasColor(), frame.hasColor) << frame.t;
            if (frame.hasColor) {
                EXPECT_EQ(keyframe->GetColor(), frame.color) << frame.t;
            }
            EXPECT_EQ(keyframe->HasScale(), frame.hasScale) << frame.t;
            if (frame.hasScale) {
                EXPECT_EQ(keyframe->GetScale(), Vector2(frame.scale, frame.scale)) << frame.t;
            }
            // Movement belongs to the stack's velocity; a position in a keyframe would compete
            // with it.
            EXPECT_FALSE(keyframe->HasPosition());
        }
    }
}

TEST_F(CellLabels, ALabelAddedToADriftedStackShowsAtTheBase)
{
    const CellPoint cell(4, 4);
    view->AnimateRisingLabel(Label(10, 16), 0, cell);
    ASSERT_EQ(Stacks().size(), 1u);
    IntrusivePtr<SceneNode> stack = Stacks().front()->GetNode();
    // Only the node is updated here, not the view. The label's 1500 ms run out during the advance,
    // yet the stack stays in the list and can be reused.
    stack->Update();
    Advance(3000);
    stack->Update();
    // The first label raised the stack by 16 + 10 = 26, and 3 seconds at 20 px/s add 60, so it
    // stands 86 above the base.
    EXPECT_FLOAT_EQ(stack->GetPosition().y, Base(cell).y - (16 + 10) - 60) << "drifts up 20 px/s";

    IntrusivePtr<SceneNode> late = Label(10, 6);
    view->AnimateRisingLabel(late, 0, cell);
    ASSERT_EQ(Stacks().size(), 1u);
    // The newcomer's place inside the stack makes up for the drift, so it does not start 86 too
    // high.
    EXPECT_TRUE(Near(late->GetWorldPosition(), Vector3(Base(cell).x, Base(cell).y, -100)));
}

// Labels without a delay expire at 1500 ms and the one on (3, 3) at 2000. The updates at 1500,
// 1510 and 1520 drop one stack each, passing over (3, 3), which goes at 2030.
TEST_F(CellLabels, FinishedStacksGoOneUpdateAtATimeOldestFirst)
{
    view->AnimateFadingLabel(Label(10, 10), 0, CellPoint(1, 1));
    view->AnimateFadingLabel(Label(10, 10), 0, CellPoint(2, 2));
    view->AnimateFadingLabel(Label(10, 10), 500, CellPoint(3, 3));
    view->AnimateFadingLabel(Label(10, 10), 0, CellPoint(4, 4));
    ASSERT_EQ(Stacks().size(), 4u);
    // Held here so that the node can still be asked whether it is alive after its stack has left
    // the list.
    IntrusivePtr<SceneNode> oldest = Stacks()[0]->GetNode();

    view->Update();
    Advance(1000);
    view->Update();
    EXPECT_EQ(Stacks().size(), 4u) << "every label still lives";

    Advance(500);
    view->Update();
    ASSERT_EQ(Stacks().size(), 3u);
    EXPECT_EQ(Stacks()[0]->GetCell(), CellPoint(2, 2));
    EXPECT_FALSE(oldest->IsAlive()) << "a dropped stack's node is killed";
    view->Update();
    EXPECT_EQ(Stacks().size(), 3u) << "no time passed, no clean-up";
    Advance(10);
    view->Update();
    ASSERT_EQ(Stacks().size(), 2u);
    EXPECT_EQ(Stacks()[0]->GetCell(), CellPoint(3, 3));
    EXPECT_EQ(Stacks()[1]->GetCell(), CellPoint(4, 4));
    Advance(10);
    view->Update();
    ASSERT_EQ(Stacks().size(), 1u);
    EXPECT_EQ(Stacks()[0]->GetCell(), CellPoint(3, 3)) << "a live stack stays";
    Advance(10);
    view->Update();
    EXPECT_EQ(Stacks().size(), 1u);
    Advance(500);
    view->Update();
    EXPECT_TRUE(Stacks().empty());
}

// Covers a label still waiting out its delay as well as one already running.
TEST_F(CellLabels, ClearLeavesNoLabelNodes)
{
    IntrusivePtr<SceneNode> label = Label(10, 10);
    view->AnimateRisingLabel(label, 100, CellPoint(1, 1));
    view->AnimateFadingLabel(Label(10, 10), 0, CellPoint(5, 1));
    IntrusivePtr<SceneNode> stack = Stacks().front()->GetNode();
    view->Clear();
    EXPECT_TRUE(Stacks().empty());
    EXPECT_FALSE(stack->IsAlive());
    EXPECT_FALSE(label->IsAlive());
    EXPECT_FALSE(view->GetRoot()->HasChildren());
}

}
