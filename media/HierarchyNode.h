#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/task/Timer.h"
#include "media/DrawOrderKey.h"
#include "media/NodePrototype.h"

#include <cstdint>
#include <vector>

class SceneGraph;

// A node of the scene tree: parent and children, its clock and its expiry. The tree is owned from the root down.
class HierarchyNode : public Object {
public:
    // The children of a node, one reference on each, in the order they were attached.
    class Attachment : public Counted {
    public:
        bool Insert(const IntrusivePtr<HierarchyNode>& node);
        bool Erase(const HierarchyNode* node);
        bool Contains(const HierarchyNode* node) const;
        // For a caller that knows the node is not there yet.
        void Append(const IntrusivePtr<HierarchyNode>& node) { m_nodes.push_back(node); }
        bool IsEmpty() const { return m_nodes.empty(); }
        size_t Size() const { return m_nodes.size(); }
        const std::vector<IntrusivePtr<HierarchyNode>>& Nodes() const { return m_nodes; }

    private:
        std::vector<IntrusivePtr<HierarchyNode>> m_nodes;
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
    // Takes a registered node out of the drawing order until the next Render sorts it in again.
    void Refresh(bool recursive);
    std::vector<IntrusivePtr<HierarchyNode>> ChildrenSnapshot() const;

private:
    friend class SceneGraph;

    void CollectInto(Attachment& into) const;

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
    DrawOrderKey m_drawOrderKey;
};
