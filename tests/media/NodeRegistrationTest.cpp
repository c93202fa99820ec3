/*
 * Checks how a scene graph sorts, queues and drops the nodes it is given. A test builds quads,
 * registers them with the fixture's graph and drives it by hand: Render sorts waiting nodes back
 * in and draws, while UpdateNodes runs the node pass that removes dead nodes and registers delayed
 * ones. The graph and the nodes share the clock, so expiry and delay are tested by advancing it
 * rather than by sleeping. Results are read from the render order, the counts and the node's own
 * registration and parent.
 */
#include "media/SceneGraph.h"
#include "media/SceneNode.h"
#include "support/NodeClock.h"
#include "support/QuadNode.h"
#include "support/SceneGraphSetUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class Graph : public testing::Test {
protected:
    NodeClock clock;
    TempFolder storage;
    // Members are built in the order they are declared, so storage exists when the graph is
    // started on it. Keep the graph below it.
    SceneGraph* graph { StartSceneGraph(storage) };

    // The raw pointers own nothing. They let a test compare the render order by identity with
    // nodes it still holds itself.
    std::vector<HierarchyNode*> Order()
    {
        std::vector<HierarchyNode*> order;
        for (const IntrusivePtr<HierarchyNode>& node : graph->GetRenderOrder())
            order.push_back(node.Get());
        return order;
    }
};

TEST_F(Graph, DrawingOrder)
{
    auto sharedTexture = MakeCounted<TextureData>("");
    auto far = Quad();
    auto near = Quad();
    auto low = Quad();
    auto hidden = Quad();
    auto spawner = Quad();
    for (auto* node : { far.Get(), near.Get(), spawner.Get() })
        node->SetLayer(5, false);
    far->SetPosition(0, 0, 10);
    near->SetPosition(0, 0, 2);
    low->SetLayer(-3, false);
    hidden->SetLayer(-100, false);
    hidden->SetVisible(false, false, true);
    spawner->SetPrototype(MakeCounted<NodePrototype>());
    // The registration order differs from the expected one, so the check below passes only if the
    // graph really sorts.
    for (auto* node : { spawner.Get(), hidden.Get(), near.Get(), low.Get(), far.Get() })
        graph->RegisterNode(IntrusivePtr<HierarchyNode>(node), true, true);
    // Lower layers come first, so -3 precedes 5. Within layer 5 the greater depth comes first: 10
    // before 2. The hidden node is last although its layer, -100, is the lowest of all.
    std::vector<HierarchyNode*> expected { low.Get(), far.Get(), near.Get(), spawner.Get(), hidden.Get() };
    EXPECT_EQ(Order(), expected);

    graph->Render();
    // The count covers registered nodes, not drawn ones: the hidden node and the spawner are among
    // the five.
    EXPECT_EQ(graph->GetRenderCount(), 5u);
    for (auto* node : { far.Get(), near.Get() })
        node->SetTexture(sharedTexture, false);
    low->SetTexture(MakeCounted<TextureData>(""), false);
    graph->Render();
    // The share is a percentage of textured draws. Of three draws, low and far bring a new texture
    // and near reuses far's, so 2 of 3 gives 66.67.
    EXPECT_FLOAT_EQ(graph->GetTextureSwitchShare(), 200.0f / 3.0f) << "low, then far and near on one texture";

    for (auto* node : { far.Get(), near.Get(), low.Get() })
        node->SetVisible(false, false, true);
    graph->Render();
    EXPECT_FLOAT_EQ(graph->GetTextureSwitchShare(), 200.0f / 3.0f) << "a frame without drawing keeps the share";
}

TEST_F(Graph, EqualPlacesDrawInTheOrderTheyWereMade)
{
    // A checkbox and the tick laid over it: one layer, one depth. The later one goes on top in every run, wherever
    // the allocator put them (records freed in between let later ones take lower addresses) and whatever textures
    // they show: a texture from a cache, shared, is often older than the earlier node's own.
    auto cached = MakeCounted<TextureData>("");
    std::vector<IntrusivePtr<TextureData>> textures;
    std::vector<IntrusivePtr<SceneNode>> nodes;
    for (int pair = 0; pair < 8; ++pair) {
        auto spareTexture = MakeCounted<TextureData>("");
        auto spareNode = Quad();
        for (int i = 0; i < 2; ++i) {
            textures.push_back(MakeCounted<TextureData>(""));
            nodes.push_back(Quad());
            // Releasing the spares after the first node of the pair is made frees their memory for
            // the second. The second pass of the loop finds them null already.
            spareTexture = nullptr;
            spareNode = nullptr;
        }
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        // Each node's texture is older than the one before it; the last two share the cached one, the oldest.
        nodes[i]->SetTexture(i + 2 < nodes.size() ? textures[nodes.size() - 3 - i] : cached, false);
        nodes[i]->SetLayer(5, false);
    }
    // Registering from last to first keeps registration order from giving the expected result by
    // chance. The test comes before the decrement, so the body runs for 15 down to 0 and the
    // unsigned index is never used after it wraps.
    for (size_t i = nodes.size(); i-- > 0;)
        graph->RegisterNode(nodes[i], true, true);
    std::vector<HierarchyNode*> expected;
    for (const IntrusivePtr<SceneNode>& node : nodes)
        expected.push_back(node.Get());
    EXPECT_EQ(Order(), expected);
}

TEST_F(Graph, ChangedNodesWaitAndComeBackInOrder)
{
    auto a = Quad();
    auto b = Quad();
    a->SetLayer(1, false);
    b->SetLayer(2, false);
    graph->RegisterNode(a, true, true);
    graph->RegisterNode(b, true, true);
    // Changing the layer of a registered node takes it out of the render order at once and makes
    // it wait. The next Render puts it back, now ahead of the node on layer 1.
    b->SetLayer(0, false);
    EXPECT_EQ(b->GetRegistration(), nullptr);
    EXPECT_TRUE(graph->IsPending(b.Get()));
    EXPECT_EQ(graph->GetRenderCount(), 1u);
    graph->Render();
    std::vector<HierarchyNode*> expected { b.Get(), a.Get() };
    EXPECT_EQ(Order(), expected);
    EXPECT_EQ(graph->GetPendingCount(), 0u);

    a->SetPosition(0, 0, 0);
    EXPECT_EQ(a->GetRegistration(), graph) << "an unchanged position is no change";
    a->SetPosition(5, 0, 0);
    EXPECT_EQ(a->GetRegistration(), graph) << "only depth changes the order";
    a->SetPosition(5, 0, 1);
    EXPECT_TRUE(graph->IsPending(a.Get()));
}

TEST_F(Graph, SubtreesFollowAttachAndDetach)
{
    auto root = Quad();
    auto child = Quad();
    auto grandchild = Quad();
    child->Attach(grandchild);
    graph->RegisterNode(root, true, true);
    // The child already has a child of its own when it joins a registered root, so registration
    // has to go down the whole subtree.
    root->Attach(child);
    graph->Render();
    EXPECT_EQ(child->GetRegistration(), graph);
    EXPECT_EQ(grandchild->GetRegistration(), graph);

    auto stranger = Quad();
    // The return value tells whether the node was a child of the one called. The unregistering
    // asked for by the second argument happens even when that is false, and the real parent is
    // marked for a purge.
    EXPECT_FALSE(stranger->Detach(child, true));
    EXPECT_EQ(child->GetRegistration(), nullptr) << "detaching with unregister takes the subtree out anyway";
    EXPECT_EQ(grandchild->GetRegistration(), nullptr);
    EXPECT_TRUE(root->NeedsPurge());
    EXPECT_EQ(graph->GetRenderCount(), 1u);

    root->DetachAll();
    EXPECT_EQ(root->GetRegistration(), graph) << "DetachAll keeps the node itself";
    EXPECT_FALSE(root->HasChildren());
    EXPECT_EQ(child->GetParent(), nullptr);
}

TEST_F(Graph, DeadNodesLeaveInTheNodePass)
{
    auto root = Quad();
    auto dying = Quad();
    root->Attach(dying);
    graph->RegisterNode(root, true, true);
    graph->UpdateNodes();
    int64_t updatedAt = dying->GetLastUpdate();
    // A time other than 0 proves that the node was updated once, so the later comparison with it
    // means something.
    ASSERT_NE(updatedAt, 0);

    clock.Advance(10);
    // An expiry equal to the present time already counts as dead. The next pass unregisters the
    // node, and the pass after that takes it off its parent.
    dying->SetExpiry(clock.Now());
    graph->UpdateNodes();
    EXPECT_EQ(dying->GetLastUpdate(), updatedAt) << "a dead node is not updated";
    EXPECT_EQ(dying->GetRegistration(), nullptr);
    EXPECT_EQ(dying->GetParent(), root.Get()) << "detached at the parent's next update";
    graph->UpdateNodes();
    EXPECT_EQ(dying->GetParent(), nullptr);
    EXPECT_FALSE(root->HasChildren());
    EXPECT_EQ(graph->GetRenderCount(), 1u);
}

TEST_F(Graph, ADeadNodeIsNotRegisteredAgainAndLeavesItsParentThoughTheParentChangesEveryFrame)
{
    auto root = Quad();
    auto living = Quad();
    auto dying = Quad();
    auto grandchild = Quad();
    dying->Attach(grandchild);
    for (auto* child : { living.Get(), dying.Get() })
        root->Attach(IntrusivePtr<HierarchyNode>(child));
    graph->RegisterNode(root, true, true);
    ASSERT_EQ(dying->GetRegistration(), graph);
    clock.Advance(10);
    dying->SetExpiry(clock.Now());
    // A parent whose layer is set with its subtree in every frame, as a list that grows by a line a frame: it waits
    // to be sorted in again with its subtree at each draw.
    for (int frame = 0; frame < 3; ++frame) {
        root->SetLayer(frame, true);
        // Drawing comes before the node pass here, so it is the sorting in at the draw that must
        // leave the dead child out when its parent returns.
        graph->Render();
        EXPECT_EQ(dying->GetRegistration(), nullptr) << frame;
        graph->UpdateNodes();
    }
    EXPECT_EQ(dying->GetParent(), nullptr);
    EXPECT_EQ(grandchild->GetRegistration(), nullptr) << "the dead node's subtree leaves with it";
    EXPECT_EQ(living->GetParent(), root.Get());
    EXPECT_EQ(living->GetRegistration(), graph);
    // The root and the living child remain; the dead child and the grandchild below it are gone.
    EXPECT_EQ(graph->GetRenderCount(), 2u);

    // Attached or registered when already dead, a node is not registered and its parent takes it off.
    auto late = Quad();
    late->Kill(false);
    root->Attach(late);
    EXPECT_EQ(late->GetRegistration(), nullptr);
    EXPECT_TRUE(root->NeedsPurge());
    graph->UpdateNodes();
    EXPECT_EQ(late->GetParent(), nullptr);
    auto spawner = Quad();
    spawner->SetPrototype(MakeCounted<NodePrototype>());
    spawner->Kill(false);
    graph->RegisterNode(spawner, true, true);
    EXPECT_EQ(spawner->GetRegistration(), graph) << "a spawner lives on its prototype";
}

TEST_F(Graph, DelayedRegistrationMovesTheExpiry)
{
    auto node = Quad();
    node->SetLifetime(500);
    int64_t start = clock.Now();
    // The lifetime of 500 makes the node expire at start + 500, before it is due. Registration
    // shifts the expiry by the delay of 1000, which gives start + 1500.
    graph->GetRegistry()->Schedule(node, start + 1000, false);
    EXPECT_EQ(graph->GetRegistry()->GetCount(), 1u);
    clock.Advance(999);
    graph->UpdateNodes();
    EXPECT_EQ(graph->GetRenderCount(), 0u);
    clock.Advance(1);
    graph->UpdateNodes();
    ASSERT_EQ(graph->GetRenderCount(), 1u);
    // The queue registers a copy, so the node handed to Schedule stays unregistered and can be
    // scheduled again.
    IntrusivePtr<HierarchyNode> copy = graph->GetRenderOrder()[0];
    EXPECT_NE(copy, node);
    EXPECT_EQ(copy->GetExpiry(), start + 1500);
    EXPECT_EQ(node->GetRegistration(), nullptr);

    // The clock now stands at start + 1000, past the original's own expiry of start + 500, so it
    // gets a fresh lifetime before it is used again.
    node->SetLifetime(500);
    graph->GetRegistry()->Schedule(node, start, false);
    EXPECT_EQ(graph->GetRenderCount(), 2u) << "a due item registers at once";
}

TEST_F(Graph, KillLayersClearsARangeAndItsQueue)
{
    auto kept = Quad();
    auto killed = Quad();
    auto queued = Quad();
    kept->SetLayer(91, false);
    killed->SetLayer(90, false);
    queued->SetLayer(0, false);
    graph->RegisterNode(kept, true, true);
    graph->RegisterNode(killed, true, true);
    graph->GetRegistry()->Schedule(queued, clock.Now() + 100, false);
    // Both ends of the range count: layer 90 is killed and 91 is kept. The queue is emptied by the
    // call itself, while the killed node is looked for in the render order only after a node pass.
    graph->KillLayers(0, 90);
    EXPECT_EQ(graph->GetRegistry()->GetCount(), 0u);
    EXPECT_TRUE(kept->IsAlive());
    EXPECT_FALSE(killed->IsAlive());
    graph->UpdateNodes();
    std::vector<HierarchyNode*> expected { kept.Get() };
    EXPECT_EQ(Order(), expected);
}

}
