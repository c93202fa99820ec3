#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/task/Timer.h"
#include "media/DrawOrderKey.h"
#include "media/NodePrototype.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class SceneGraph;

// A node of the scene tree: parent and children, its clock and its expiry. The tree is owned from the root down.
class HierarchyNode : public Object {
public:
    // The children of a node, one reference on each, in the order they were attached. Erasing leaves a hole
    // that the next look at the whole list closes, so that purging many children costs linear time.
    class Attachment : public Counted {
    public:
        bool Insert(const IntrusivePtr<HierarchyNode>& node);
        bool Erase(const HierarchyNode* node);
        bool Contains(const HierarchyNode* node) const { return Find(node) != kNotFound; }
        // For a caller that knows the node is not there yet.
        void Append(const IntrusivePtr<HierarchyNode>& node);
        bool IsEmpty() const { return Size() == 0; }
        size_t Size() const { return m_nodes.size() - m_holes; }
        const std::vector<IntrusivePtr<HierarchyNode>>& Nodes() const;

    private:
        static constexpr size_t kNotFound = SIZE_MAX;
        // Up to this many children a scan is cheaper than keeping an index.
        static constexpr size_t kIndexFrom = 32;

        size_t Find(const HierarchyNode* node) const;
        void CloseHoles() const;
        void BuildIndex() const;

        mutable std::vector<IntrusivePtr<HierarchyNode>> m_nodes;
        mutable std::unordered_map<const HierarchyNode*, size_t> m_slots;
        mutable size_t m_holes { 0 };
        mutable bool m_indexed { false };
    };

    // While one is alive, an unregistered tree under construction links its children without placing
    // their subtrees; the builder places the finished tree once, so a nested build costs its size once.
    class DeferredPlacement {
    public:
        DeferredPlacement() { ++s_deferring; }
        ~DeferredPlacement();
        DeferredPlacement(const DeferredPlacement&) = delete;
        DeferredPlacement& operator=(const DeferredPlacement&) = delete;
        // Ends the deferral; the outermost one places the built tree.
        void Place(HierarchyNode* root);

    private:
        bool m_ended { false };
    };

    HierarchyNode();
    HierarchyNode(const HierarchyNode& other);
    HierarchyNode& operator=(const HierarchyNode&) = delete;
    ~HierarchyNode() override;

    virtual bool Attach(const IntrusivePtr<HierarchyNode>& child);
    // True when the child was attached here; with unregister the child's subtree leaves the scene graph either way.
    virtual bool Detach(const IntrusivePtr<HierarchyNode>& child, bool unregister);
    virtual void DetachAll();
    virtual void Update();
    // This node alone, without children.
    virtual IntrusivePtr<HierarchyNode> Clone(bool withPrototype) const = 0;
    virtual IntrusivePtr<HierarchyNode> CloneTree(bool withPrototype) const;
    virtual void ShiftTime(int64_t delta, bool recursive);
    // Brings what the subtree inherits from its parents up to date.
    virtual void PlaceSubtree() { }

    void SetTimer(const IntrusivePtr<Timer>& timer, bool recursive, bool quiet);
    IntrusivePtr<Timer> GetTimer() const { return m_timer; }
    int64_t Now() const { return m_timer ? m_timer->GetTime() : 0; }

    bool IsAlive() const;
    void SetLifetime(int64_t ms);
    int64_t GetExpiry() const { return m_expiry; }
    void SetExpiry(int64_t time) { m_expiry = time; }
    // Dies at once; with children, the direct children too.
    void Kill(bool children);
    int64_t GetLastUpdate() const { return m_lastUpdate; }
    void SetLastUpdate(int64_t time) { m_lastUpdate = time; }

    bool HasPrototype() const { return m_prototype != nullptr; }
    IntrusivePtr<NodePrototype> GetPrototype() const { return m_prototype; }
    void SetPrototype(const IntrusivePtr<NodePrototype>& prototype) { m_prototype = prototype; }

    HierarchyNode* GetParent() const { return m_parent; }
    IntrusivePtr<Attachment> GetChildren() const { return m_children; }
    bool HasChildren() const { return m_children && !m_children->IsEmpty(); }
    // Every descendant, or null without children.
    IntrusivePtr<Attachment> CollectDescendants() const;

    SceneGraph* GetRegistration() const { return m_registration; }
    bool NeedsPurge() const { return m_needsPurge; }
    int32_t GetSerial() const { return m_serial; }

    // Where the node sorts among registered nodes now.
    virtual DrawOrderKey MakeDrawOrderKey() const;

protected:
    // True when a change need not walk down this node's subtree yet: it is being built and not on screen.
    bool IsPlacementDeferred() const { return s_deferring > 0 && !m_registration; }
    // Takes a registered node out of the drawing order until the next Render sorts it in again.
    void Refresh(bool recursive);
    std::vector<IntrusivePtr<HierarchyNode>> ChildrenSnapshot() const;

private:
    friend class SceneGraph;

    void CollectInto(Attachment& into) const;

    static inline int32_t s_deferring { 0 };
    static inline uint64_t s_nextMade { 1 };

    HierarchyNode* m_parent { nullptr };
    IntrusivePtr<Timer> m_timer;
    IntrusivePtr<NodePrototype> m_prototype;
    SceneGraph* m_registration { nullptr };
    int64_t m_expiry { 0 };
    int64_t m_lastUpdate { 0 };
    bool m_needsPurge { false };
    IntrusivePtr<Attachment> m_children;
    bool m_timerAssigned { false };
    int32_t m_serial { 0 };
    // Unique to each node, copies included: the drawing order of equal keys.
    uint64_t m_made { s_nextMade++ };
    DrawOrderKey m_drawOrderKey;
};
