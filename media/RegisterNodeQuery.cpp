/*
 * Holds back node copies until their time comes, then registers them with the scene graph or fires
 * their spawners. Schedule makes the copy and runs Process at once, so an item already due is
 * handled before Schedule returns; later ones wait for the graph's node pass.
 */
#include "media/RegisterNodeQuery.h"

#include "media/SceneGraph.h"
#include "media/SceneNode.h"

#include <algorithm>

RegisterNodeQuery::NodeCacheItem::NodeCacheItem(int64_t itemTime, IntrusivePtr<HierarchyNode> itemNode, bool itemSpawn)
    : time(itemTime)
    , node(std::move(itemNode))
    , spawn(itemSpawn)
{
}

RegisterNodeQuery::~RegisterNodeQuery()
{
    Clear();
}

void RegisterNodeQuery::Schedule(const IntrusivePtr<HierarchyNode>& node, int64_t time, bool spawn)
{
    if (!node)
        return;
    IntrusivePtr<HierarchyNode> copy = node->CloneTree(true);
    copy->SetLastUpdate(0);
    int64_t now = copy->Now();
    // An expiry of 5000 with now at 1000 and a time of 3000 becomes 7000, so the wait does not eat
    // into the node's life; 0 stays 0.
    if (copy->GetExpiry() != 0 && time > now)
        copy->SetExpiry(copy->GetExpiry() + (time - now));
    m_items.push_back(MakeCounted<NodeCacheItem>(time, copy, spawn));
    Process();
}

void RegisterNodeQuery::Process()
{
    for (;;) {
        auto due = std::find_if(m_items.begin(), m_items.end(),
            [](const IntrusivePtr<NodeCacheItem>& item) { return item->time <= item->node->Now(); });
        if (due == m_items.end())
            return;
        // The item leaves the list before it is handled and the search starts over, so a handler
        // may schedule more items without upsetting an iterator.
        IntrusivePtr<NodeCacheItem> item = *due;
        m_items.erase(due);
        if (item->spawn) {
            if (auto* node = dynamic_cast<SceneNode*>(item->node.Get()))
                node->TriggerSpawn(0, true);
        } else {
            SceneGraph::Instance()->RegisterNode(item->node, true, true);
        }
    }
}

void RegisterNodeQuery::RemoveLayers(int32_t from, int32_t to)
{
    std::erase_if(m_items, [from, to](const IntrusivePtr<NodeCacheItem>& item) {
        auto* visual = dynamic_cast<const VisualNode*>(item->node.Get());
        int32_t layer = visual ? visual->GetLayer() : 0;
        return layer >= from && layer <= to;
    });
}

void RegisterNodeQuery::Clear()
{
    m_items.clear();
}
