/*
 * Checks how scene nodes change over time: key frames, velocity and acceleration, attractors,
 * noise, triggers, spawners and trails. Time comes from a clock that the tests advance by hand in
 * milliseconds, and a node moves when Update is called, so the usual pattern is to update once,
 * advance, update again and compare. The first update matters because it fixes the moment from
 * which tracks and motion are counted. Spawner tests also set up a scene graph, since spawned
 * particles are registered there and can be counted.
 */
#include "media/FastMath.h"
#include "media/SceneGraph.h"
#include "media/SceneNode.h"
#include "support/NodeClock.h"
#include "support/QuadNode.h"
#include "support/SceneGraphFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Sets the position channel and no other, so a test can tell which channels a key frame carries.
IntrusivePtr<Keyframe> PositionKey(int64_t time, float x)
{
    auto key = MakeCounted<Keyframe>(time);
    key->SetPositionXYZ(x, 0, 0);
    return key;
}

IntrusivePtr<Keyframe> ColorKey(int64_t time, uint32_t color)
{
    auto key = MakeCounted<Keyframe>(time);
    key->SetColor(color);
    return key;
}

// Counts how often it is started; the other methods answer with fixed values and keep no state.
// Play returns true, as the count is above 0 after the increment.
class CountingSound : public Sound {
public:
    bool Play() override { return ++plays > 0; }
    bool Stop() override { return true; }
    bool IsPlaying() override { return false; }
    void SetVolume(float) override { }
    float GetVolume() override { return 1; }
    void SetPan(float) override { }
    void SetVerticalPan(float) override { }
    float GetPan() override { return 0; }
    float GetVerticalPan() override { return 0; }
    void SetPitch(float) override { }
    float GetPitch() override { return 1; }
    void SetRepeat(bool) override { }
    bool GetRepeat() override { return false; }
    void SetStackSize(int) override { }
    int GetStackSize() override { return 1; }
    void SetHoldDelay(int64_t) override { }
    int64_t GetHoldDelay() override { return 0; }

    int plays { 0 };
};

// A spawner over one child quad, described with times from 0 and finished like a node file's.
IntrusivePtr<SceneNode> Spawner(const IntrusivePtr<NodePrototype>& prototype)
{
    auto spawner = MakeCounted<SceneNode>();
    auto particle = Quad();
    // Given as a time from 0, not from the clock; spawning adds the current time, so a particle's
    // quad lives for 2000 ms from its spawn.
    particle->SetExpiry(2000);
    spawner->Attach(particle);
    spawner->SetPrototype(prototype);
    // Has to come last: it freezes and hides the children attached so far, turning them into the
    // template that particles are copied from.
    spawner->FinishPrototype();
    return spawner;
}

TEST(Keyframes, PositionInterpolatesBetweenShiftedKeyframes)
{
    NodeClock clock;
    auto node = Quad();
    node->AddKeyframe(PositionKey(0, 0));
    node->AddKeyframe(PositionKey(1000, 100));
    // Moves the key frames from 0 and 1000 to 5000 and 6000.
    node->ShiftTime(5000, false);
    // Brings the clock to exactly 5000 whatever time it started with, so the first update falls on
    // the first key frame.
    clock.Advance(5000 - clock.Now());
    node->Update();
    EXPECT_FLOAT_EQ(node->GetPosition().x, 0);
    clock.Advance(500);
    node->Update();
    EXPECT_FLOAT_EQ(node->GetPosition().x, 50);
    // The first pass lands on the last key frame and the second goes 500 ms past it, which shows
    // that the position holds there and does not run on.
    for (int i = 0; i < 2; ++i) {
        clock.Advance(500);
        node->Update();
        EXPECT_FLOAT_EQ(node->GetPosition().x, 100);
    }
    EXPECT_FALSE(node->HasPendingKeyframes());
}

TEST(Keyframes, FirstUpdateStartsEveryTrackEvenWithoutKeyframes)
{
    NodeClock clock;
    auto node = Quad();
    node->SetPosition(10, 0, 0);
    node->Update();
    // The track runs from x = 10 at this time to x = 110 two seconds later, so halfway it stands
    // at 60. If it began when the key frame was added, the node would still be at 10.
    const int64_t started = clock.Now();
    clock.Advance(1000);
    // The position track started at the first update: the later key frame moves from there and then.
    node->AddKeyframe(PositionKey(started + 2000, 110));
    node->Update();
    EXPECT_FLOAT_EQ(node->GetPosition().x, 60);
}

TEST(Keyframes, ColourBytesTruncateTowardsZero)
{
    NodeClock clock;
    auto node = Quad();
    int64_t start = clock.Now();
    node->AddKeyframe(ColorKey(start, 0xFF000000));
    node->AddKeyframe(ColorKey(start + 1000, 0x00FFFFFF));
    node->Update();
    clock.Advance(250);
    node->Update();
    // A quarter of 255 is 63.75, and the change is cut to 63 in both directions. The rising
    // channels reach 63, or 0x3F; the falling alpha reaches 255 - 63 = 192, or 0xC0, where cutting
    // the final value 191.25 would give 0xBF.
    EXPECT_EQ(node->GetGeometry().colors[0], 0xC03F3F3Fu);
    EXPECT_EQ(node->GetGeometry().colors[2], 0xC03F3F3Fu);
    EXPECT_EQ(node->GetEffectiveAlpha(0), 0xC0);
}

TEST(Keyframes, AddingAndReplacing)
{
    NodeClock clock;
    auto node = Quad();
    node->Update();
    node->AddKeyframe(PositionKey(clock.Now() - 10, 42));
    EXPECT_FLOAT_EQ(node->GetPosition().x, 42) << "a past key frame applies at once";

    int64_t later = clock.Now() + 100;
    // Both key frames get the same time, so the second cannot be stored beside the first. Its
    // contents are written into the object already stored, which means a caller still holding the
    // first sees it change.
    auto first = PositionKey(later, 7);
    first->SetRotation(1);
    node->AddKeyframe(first);
    node->AddKeyframe(ColorKey(later, 0x80FFFFFF));
    EXPECT_EQ(node->FindKeyframe(later), first) << "the stored object keeps its identity";
    EXPECT_FALSE(first->HasPosition()) << "the second's contents replace the first's, unset channels too";
    EXPECT_FALSE(first->HasRotation());
    EXPECT_TRUE(first->HasColor());

    // The colour was the last channel left in the key frame; taking it away leaves nothing to
    // apply, so the entry goes too.
    node->FadeAlpha(false, 0, 0, 0, 0);
    EXPECT_EQ(node->FindKeyframe(later), nullptr) << "emptied key frames are purged";
    node->ClearKeyframes();
    EXPECT_EQ(node->GetKeyframeCount(), 0u);
    // Clearing also resets the mark of the last applied key frame to -1.
    EXPECT_EQ(node->GetLastApplied(), -1);
}

TEST(Keyframes, CopiesShiftTheirOwnKeyframes)
{
    NodeClock clock;
    auto node = Quad();
    node->AnimateScale(true, 0, 1000, Vector2(1, 1), Vector2(3, 3));
    auto copy = DynamicPtrCast<SceneNode>(node->CloneTree(true));
    // The copy must own its key frames: if they were shared, shifting the copy would move those of
    // the original, which is expected to have one at 0 still.
    copy->ShiftTime(clock.Now(), true);
    EXPECT_NE(node->FindKeyframe(0), nullptr);
    EXPECT_NE(copy->FindKeyframe(clock.Now()), nullptr);
    copy->Update();
    clock.Advance(500);
    copy->Update();
    // Halfway through the 1000 ms the scale is midway between 1 and 3.
    EXPECT_FLOAT_EQ(copy->GetScale().x, 2);
}

TEST(Motion, VelocityStartsOnTheSecondUpdate)
{
    NodeClock clock;
    auto node = Quad();
    node->SetVelocity(Vector3(100, 0, 0));
    // The first update has no earlier time to measure from and moves nothing. The two later ones
    // cover 100 ms each, so 100 units per second give 10 + 10 = 20.
    node->Update();
    clock.Advance(100);
    node->Update();
    clock.Advance(100);
    node->Update();
    EXPECT_NEAR(node->GetPosition().x, 20, 0.001f);
    EXPECT_FLOAT_EQ(node->GetPosition().z, 0);
}

TEST(Motion, AccelerationAndCircling)
{
    NodeClock clock;
    auto node = Quad();
    node->SetAcceleration(Vector3(0, 10, 0));
    node->SetAcceleration(Vector3(0, 20, 0));
    EXPECT_FLOAT_EQ(node->GetFirstAcceleration().y, 20) << "one acceleration is kept";
    node->Update();
    clock.Advance(1000);
    node->Update();
    EXPECT_FLOAT_EQ(node->GetVelocity().y, 20);

    auto circling = Quad();
    circling->SetVelocity(Vector3(50, 0, 0));
    circling->SetRoamType(PhysicalNode::kRoamCircling);
    // The roam value is an angle in radians per second: pi for one second is half a turn, which
    // reverses the velocity from 50 to -50 and keeps its length.
    circling->SetRoamValue(3.1415927f);
    circling->Update();
    clock.Advance(1000);
    circling->Update();
    EXPECT_NEAR(circling->GetVelocity().x, -50, 0.01f);
    EXPECT_NEAR(circling->GetVelocity().y, 0, 0.01f);
}

TEST(Motion, AttractorsTurnWithoutChangingSpeedAndKill)
{
    NodeClock clock;
    auto node = Quad();
    node->SetVelocity(Vector3(100, 0, 0));
    // The pull is at right angles to the motion. Plain addition would make the velocity longer
    // than 100, so the check on its length shows that the direction alone is changed.
    node->AddPointAttractor({ Vector3(0, 1000, 0), 5, true, -1, false });
    node->Update();
    clock.Advance(100);
    node->Update();
    EXPECT_GT(node->GetVelocity().y, 0);
    EXPECT_NEAR(node->GetVelocity().Length(), 100, 0.01f);

    auto target = Quad();
    target->SetPosition(5, 0, 0);
    auto hunter = Quad();
    hunter->SetVelocity(Vector3(0, 100, 0));
    // The hunter starts 5 units from its target while the attractor's last value is 10, and it is
    // dead after the second update.
    hunter->AddNodeAttractor({ target, 1, false, 10 });
    hunter->Update();
    clock.Advance(100);
    hunter->Update();
    EXPECT_FALSE(hunter->IsAlive());

    auto follower = Quad();
    follower->AddNodeAttractor({ target, 1, false, -1 });
    // The local pointer keeps the killed target in memory, so the follower has to go by the
    // target's state, not by a missing object.
    target->Kill(false);
    follower->Update();
    clock.Advance(100);
    follower->Update();
    EXPECT_EQ(follower->GetNodeAttractorCount(), 0u) << "a dead target is dropped";
}

TEST(SceneNodes, NoiseNeverShrinksWithScaleAmplitude)
{
    NodeClock clock;
    auto node = Quad();
    // The two amplitudes act differently. Scale is one-sided and stays between 1 and 1 + 0.2,
    // while position swings both ways by half its amplitude, so 4 gives at most 2. The end time of
    // 0 means no end, as the noise goes on through all 50 steps.
    node->SetNoise(true, 0, 0, 10, Vector3(4, 4, 0), Vector2(0.2f, 0.2f));
    for (int i = 0; i < 50; ++i) {
        clock.Advance(11);
        node->Update();
        EXPECT_GE(node->GetScale().x, 1.0f);
        EXPECT_LE(node->GetScale().x, 1.2f);
        EXPECT_LE(std::abs(node->GetPosition().x), 2.0f);
    }
    // Here the end time is the present moment, so the next update already removes the noise.
    node->SetNoise(true, 0, clock.Now(), 10, Vector3(4, 4, 0), Vector2());
    node->Update();
    EXPECT_EQ(node->GetNoise(), nullptr) << "a noise ends at its end time";
}

TEST(SceneNodes, TriggerDelayMovesTheExpiry)
{
    NodeClock clock;
    auto node = Quad();
    node->SetLifetime(100);
    // The delay of 300 is added to the lifetime of 100, so waiting does not use up the time the
    // node has to live.
    node->TriggerSpawn(300, false);
    EXPECT_EQ(node->GetExpiry(), clock.Now() + 400);
    EXPECT_EQ(node->GetTriggerTime(), clock.Now() + 300);

    auto forever = Quad();
    forever->TriggerSpawn(300, false);
    // A node without a lifetime gets one of 5000 ms after its trigger: 300 + 5000 = 5300.
    EXPECT_EQ(forever->GetExpiry(), clock.Now() + 5300);
}

TEST(Spawners, TemplateStaysFrozenAndParticlesLiveAtTheRoot)
{
    NodeClock clock;
    TempFolder folder;
    SceneGraph* graph = SceneGraphStoringIn(folder);
    auto prototype = MakeCounted<NodePrototype>();
    prototype->count = 3;
    prototype->randomVelocity = true;
    prototype->randomVelocityRange = 10;
    auto spawner = Spawner(prototype);
    spawner->SetPosition(30, 40, 0);
    auto child = DynamicPtrCast<SceneNode>(spawner->GetChildren()->Nodes().front());
    EXPECT_TRUE(child->IsFrozen());
    EXPECT_FALSE(child->IsVisible());
    EXPECT_FALSE(spawner->IsFrozen());

    // The spawner is copied before it fires, as copying must not wake its template: the copied
    // child has to stay frozen and hidden.
    auto copy = DynamicPtrCast<SceneNode>(spawner->CloneTree(true));
    auto copiedChild = DynamicPtrCast<SceneNode>(copy->GetChildren()->Nodes().front());
    EXPECT_TRUE(copy->HasPrototype());
    EXPECT_TRUE(copiedChild->IsFrozen()) << "a copied spawner's template does not move";
    EXPECT_FALSE(copiedChild->IsVisible());

    copy->FireTrigger();
    // Each particle is a copy of the spawner with a copy of its child, so 3 x 2 = 6 nodes. Both
    // lists are added up because a new node may still be waiting to enter the render order.
    ASSERT_EQ(graph->GetPendingCount() + graph->GetRenderCount(), 6u) << "three particles, each with its quad";
    for (const IntrusivePtr<HierarchyNode>& node : graph->GetRenderOrder()) {
        auto* particle = dynamic_cast<SceneNode*>(node.Get());
        EXPECT_FALSE(particle->HasPrototype());
        EXPECT_FALSE(particle->IsFrozen());
        EXPECT_TRUE(particle->IsVisible());
        // Nodes with a parent are the quads, whose positions are relative to their particle; the
        // spawner's place and random velocity are found on the top nodes.
        if (particle->GetParent())
            continue;
        EXPECT_FLOAT_EQ(particle->GetPosition().x, 30);
        EXPECT_FLOAT_EQ(particle->GetPosition().y, 40);
        // A middle of 5 with a tolerance of just over 5 accepts speeds from 0 to the range of 10.
        EXPECT_NEAR(particle->GetVelocity().Length(), 5, 5.001f);
    }
    for (const IntrusivePtr<HierarchyNode>& node : graph->GetRenderOrder()) {
        if (node->GetParent()) {
            EXPECT_EQ(node->GetExpiry(), clock.Now() + 2000) << "template times count from the spawn";
        }
    }
}

TEST(Spawners, RateVisibilityAndEffectsLevel)
{
    NodeClock clock;
    TempFolder folder;
    SceneGraph* graph = SceneGraphStoringIn(folder);
    auto sound = MakeCounted<CountingSound>();
    auto prototype = MakeCounted<NodePrototype>();
    // The rate is the time between two spawns in milliseconds, not a number per second.
    prototype->spawnRate = 100;
    prototype->optional = true;
    prototype->sound = sound;
    auto spawner = Spawner(prototype);

    // This is a global setting, so the 10 assigned further down stays in force after the test. The
    // spawn dropped here still plays its sound and starts the interval: the next one is due 100 ms
    // later.
    EffectsLevel = 0;
    spawner->Update();
    EXPECT_EQ(graph->GetRenderCount(), 0u) << "effects level 0 drops optional particles";
    EXPECT_EQ(sound->plays, 1) << "but the sound still plays";

    EffectsLevel = 10;
    clock.Advance(50);
    spawner->Update();
    EXPECT_EQ(graph->GetRenderCount(), 0u) << "not yet due";
    // 50 + 51 = 101 ms since the first spawn, just past the interval. One particle and its quad
    // make 2 nodes.
    clock.Advance(51);
    spawner->Update();
    EXPECT_EQ(graph->GetRenderCount(), 2u);

    spawner->SetVisible(false, false, true);
    clock.Advance(200);
    spawner->Update();
    EXPECT_EQ(graph->GetRenderCount(), 2u) << "a hidden spawner does not spawn by itself";
    // A trigger fired by hand ignores both visibility and the interval. Sounds so far: the dropped
    // spawn, the timed one and this one, 3 in all.
    spawner->FireTrigger();
    EXPECT_EQ(graph->GetRenderCount(), 4u);
    EXPECT_EQ(sound->plays, 3);
}

TEST(Spawners, AttachedParticlesJoinTheParent)
{
    NodeClock clock;
    TempFolder folder;
    SceneGraphStoringIn(folder);
    auto prototype = MakeCounted<NodePrototype>();
    prototype->attached = true;
    prototype->spawnWidth = 10;
    auto spawner = Spawner(prototype);
    auto parent = Quad();
    parent->Attach(spawner);
    spawner->FireTrigger();
    // The parent has no parent of its own here, so the particle joins the parent itself, next to
    // the spawner.
    EXPECT_EQ(parent->GetChildren()->Size(), 2u);

    auto grandparent = Quad();
    parent->SetPosition(100, 0, 0);
    grandparent->Attach(parent);
    // With a grandparent the particle goes one level higher, beside the parent, so the parent's
    // position has to be carried into its own: 100, give or take half the spawn width of 10.
    spawner->FireTrigger();
    ASSERT_EQ(grandparent->GetChildren()->Size(), 2u);
    auto particle = DynamicPtrCast<SceneNode>(grandparent->GetChildren()->Nodes().back());
    EXPECT_GE(particle->GetPosition().x, 95);
    EXPECT_LE(particle->GetPosition().x, 105);
}

TEST(Trails, StripReachesBackToTheOrigin)
{
    NodeClock clock;
    auto node = Quad();
    node->SetPosition(0, 100, 0);
    auto strip = Quad();
    // The node is 100 away from the origin, but the trail may be 60 long at most. The strip is
    // made 1 high with its anchor at one end, so its y scale is its length, and SetTrail sets it
    // up at once without an update.
    node->SetTrail(strip, Vector3(), 60);
    EXPECT_FLOAT_EQ(strip->GetGeometry().height, 1);
    EXPECT_FLOAT_EQ(strip->GetGeometry().anchorY, 0);
    EXPECT_EQ(strip->GetParent(), node.Get());
    EXPECT_FLOAT_EQ(strip->GetScale().y, 60) << "never longer than the trail length";
    // A cosine of -1 is half a turn, which points the strip from the node back to the origin.
    EXPECT_NEAR(FastCos(strip->GetWorldRotation()), -1, 0.001f) << "hangs back up towards the origin";

    // The copy gets a strip of its own below itself; a shared one would have a single parent and
    // follow just one of the two nodes.
    auto copy = DynamicPtrCast<SceneNode>(node->CloneTree(false));
    ASSERT_NE(copy->GetTrail(), nullptr);
    EXPECT_EQ(copy->GetTrail()->GetParent(), copy.Get());

    // A null strip removes the trail and also detaches the old strip from the node.
    node->SetTrail(nullptr, Vector3(), SceneNode::kDefaultTrailLength);
    EXPECT_EQ(node->GetTrail(), nullptr);
    EXPECT_EQ(strip->GetParent(), nullptr);
}

}
