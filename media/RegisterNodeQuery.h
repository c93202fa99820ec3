#pragma once

#include "core/object/IntrusivePtr.h"
#include "media/HierarchyNode.h"

#include <cstdint>
#include <vector>

// Copies of nodes waiting for their time to be registered with the scene graph, or to fire their spawners.
class RegisterNodeQuery : public Object {
public:
    class NodeCacheItem : public Object {
    public:
        NodeCacheItem(int64_t time, IntrusivePtr<HierarchyNode> node, bool spawn);

        int64_t time { 0 };
        IntrusivePtr<HierarchyNode> node;
        bool spawn { false };
    };

    ~RegisterNodeQuery() override;

    // A copy of the node's tree is kept; its expiry moves by the delay.
    void Schedule(const IntrusivePtr<HierarchyNode>& node, int64_t time, bool spawn);
    // Handles every item that has fallen due on its node's clock.
    void Process();
    void RemoveLayers(int32_t from, int32_t to);
    void Clear();

    size_t GetCount() const { return m_items.size(); }

private:
    std::vector<IntrusivePtr<NodeCacheItem>> m_items;
};
