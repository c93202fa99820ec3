/*
 * Keeps a tree of nodes in which parents hold their children by counted pointers, children point
 * back, and each node has an expiry time. Attaching to a registered node registers the child as
 * well, and Update drops children that are dead and no longer registered. Removal leaves holes in
 * the child list, which are closed before the list is handed out; a large list also gets a lookup
 * index. An expiry of 0 means that the node lives until it is killed or given a lifetime.
 */
#include "media/HierarchyNode.h"

#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "media/SceneGraph.h"

#include <algorithm>

namespace {

int32_t s_nextSerial { 1 };

// Not 0, which would mean no expiry, but the smallest time after it.
constexpr int64_t kKilledExpiry = 1;

}

bool HierarchyNode::Attachment::Insert(const IntrusivePtr<HierarchyNode>& node)
{
    if (!node || Contains(node.Get()))
        return false;
    Append(node);
    return true;
}

void HierarchyNode::Attachment::Append(const IntrusivePtr<HierarchyNode>& node)
{
    // Closing holes shifts the slots, so it comes before the new slot number is taken from the
    // size. With 10 slots, the sixth hole makes the next Append do it.
    if (m_holes > m_nodes.size() / 2)
        CloseHoles();
    if (m_indexed)
        m_slots.emplace(node.Get(), m_nodes.size());
    m_nodes.push_back(node);
}

bool HierarchyNode::Attachment::Erase(const HierarchyNode* node)
{
    size_t slot = Find(node);
    if (slot == kNotFound)
        return false;
    // The slot is emptied rather than removed, so the other positions in the index stay right.
    m_nodes[slot] = nullptr;
    m_slots.erase(node);
    ++m_holes;
    return true;
}

const std::vector<IntrusivePtr<HierarchyNode>>& HierarchyNode::Attachment::Nodes() const
{
    if (m_holes > 0)
        CloseHoles();
    return m_nodes;
}

size_t HierarchyNode::Attachment::Find(const HierarchyNode* node) const
{
    // Holes are null too, so a search for null could find one.
    if (!node)
        return kNotFound;
    if (!m_indexed && m_nodes.size() < kIndexFrom) {
        auto found = std::find(m_nodes.begin(), m_nodes.end(), node);
        return found == m_nodes.end() ? kNotFound : static_cast<size_t>(found - m_nodes.begin());
    }
    if (!m_indexed)
        BuildIndex();
    auto found = m_slots.find(node);
    return found == m_slots.end() ? kNotFound : found->second;
}

void HierarchyNode::Attachment::CloseHoles() const
{
    std::erase(m_nodes, nullptr);
    m_holes = 0;
    if (m_indexed)
        BuildIndex();
}

void HierarchyNode::Attachment::BuildIndex() const
{
    m_slots.clear();
    m_slots.reserve(m_nodes.size());
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes[i])
            m_slots.emplace(m_nodes[i].Get(), i);
    }
    m_indexed = true;
}

HierarchyNode::DeferredPlacement::~DeferredPlacement()
{
    if (!m_ended)
        --s_deferring;
}

void HierarchyNode::DeferredPlacement::Place(HierarchyNode* root)
{
    if (m_ended)
        return;
    m_ended = true;
    --s_deferring;
    // Clones nest, and the inner calls just lower the count; the outermost one brings it to 0 and
    // places the whole tree once.
    if (s_deferring == 0 && root)
        root->PlaceSubtree();
}

HierarchyNode::HierarchyNode()
    : m_timer(Application::Instance()->GetTimer())
    , m_serial(s_nextSerial++)
{
}

// The copy starts without the source's parent, children or registration, but keeps its expiry and
// serial.
HierarchyNode::HierarchyNode(const HierarchyNode& other)
    : Object(other)
    , m_timer(other.m_timer)
    , m_expiry(other.m_expiry)
    , m_lastUpdate(other.m_lastUpdate)
    , m_needsPurge(true)
    , m_serial(other.m_serial)
{
}

HierarchyNode::~HierarchyNode()
{
    if (!m_children)
        return;
    // Children may be held elsewhere and outlive this node, so their back pointer must not dangle.
    for (const IntrusivePtr<HierarchyNode>& child : m_children->Nodes())
        child->m_parent = nullptr;
}

bool HierarchyNode::Attach(const IntrusivePtr<HierarchyNode>& child)
{
    if (!child)
        return false;
    if (!m_children)
        m_children = MakeCounted<Attachment>();
    child->m_parent = this;
    m_children->Insert(child);
    if (m_registration)
        m_registration->RegisterNode(child, true, true);
    return true;
}

bool HierarchyNode::Detach(const IntrusivePtr<HierarchyNode>& child, bool unregister)
{
    if (!child)
        return false;
    // This happens even when the child is not in this node's list; the result is then false and
    // the child's parent is left alone.
    if (unregister)
        SceneGraph::Unregister(child.Get(), true, true, false);
    if (!m_children || !m_children->Erase(child.Get()))
        return false;
    child->m_parent = nullptr;
    return true;
}

void HierarchyNode::DetachAll()
{
    // Must come before the list is given up, while the descendants can still be reached from this
    // node.
    SceneGraph::Unregister(this, true, false, false);
    if (!m_children)
        return;
    IntrusivePtr<Attachment> children = std::move(m_children);
    for (const IntrusivePtr<HierarchyNode>& child : children->Nodes())
        child->m_parent = nullptr;
}

void HierarchyNode::Update()
{
    m_lastUpdate = Now();
    if (!m_needsPurge || !HasChildren())
        return;
    // A dead child's descendants may still be registered: they leave with it.
    for (const IntrusivePtr<HierarchyNode>& child : ChildrenSnapshot()) {
        // The loop walks a snapshot because Detach makes holes in the real list. Children with a
        // prototype stay even when their time is up.
        if (!child->HasPrototype() && !child->IsAlive() && !child->m_registration)
            Detach(child, true);
    }
    m_needsPurge = false;
}

IntrusivePtr<HierarchyNode> HierarchyNode::CloneTree(bool withPrototype) const
{
    DeferredPlacement deferred;
    IntrusivePtr<HierarchyNode> copy = Clone(withPrototype);
    if (copy && m_children) {
        for (const IntrusivePtr<HierarchyNode>& child : m_children->Nodes())
            copy->Attach(child->CloneTree(withPrototype));
    }
    deferred.Place(copy.Get());
    return copy;
}

void HierarchyNode::ShiftTime(int64_t delta, bool recursive)
{
    // 0 must stay 0, or a node without expiry would gain one; an expiry of 5000 shifted by 300
    // becomes 5300.
    if (m_expiry != 0)
        m_expiry += delta;
    m_lastUpdate += delta;
    if (!recursive || !m_children)
        return;
    for (const IntrusivePtr<HierarchyNode>& child : m_children->Nodes()) {
        if (!child->HasPrototype())
            child->ShiftTime(delta, true);
    }
}

void HierarchyNode::SetTimer(const IntrusivePtr<Timer>& timer, bool recursive, bool quiet)
{
    if (m_timerAssigned && !quiet)
        LogLine(LogLevelWarning)
            << "Another HierarchyNode::SetTimer invoke on node where timer was already assigned. See function details.";
    bool wasAssigned = m_timerAssigned;
    m_timer = timer;
    // The old value was taken from the earlier timer, so it is set just behind the present time of
    // the new one.
    if (wasAssigned && m_lastUpdate != 0)
        m_lastUpdate = Now() - 1;
    m_timerAssigned = true;
    if (!recursive || !m_children)
        return;
    for (const IntrusivePtr<HierarchyNode>& child : m_children->Nodes())
        child->SetTimer(timer, true, true);
}

bool HierarchyNode::IsAlive() const
{
    // The expiry moment itself counts as dead: with an expiry of 5000 the node lives at 4999 and
    // not at 5000.
    return m_expiry == 0 || m_expiry > Now();
}

void HierarchyNode::SetLifetime(int64_t ms)
{
    m_expiry = Now() + ms;
}

void HierarchyNode::Kill(bool children)
{
    m_expiry = kKilledExpiry;
    if (!children || !m_children)
        return;
    // Reaches the direct children but not their descendants, whose expiry stays as it is.
    for (const IntrusivePtr<HierarchyNode>& child : m_children->Nodes())
        child->m_expiry = kKilledExpiry;
}

IntrusivePtr<HierarchyNode::Attachment> HierarchyNode::CollectDescendants() const
{
    if (!HasChildren())
        return nullptr;
    auto descendants = MakeCounted<Attachment>();
    CollectInto(*descendants);
    return descendants;
}

void HierarchyNode::CollectInto(Attachment& into) const
{
    if (!m_children)
        return;
    for (const IntrusivePtr<HierarchyNode>& child : m_children->Nodes()) {
        // A parent comes before its own children: if this node holds B and D, and B holds C, the
        // order is B, C, D. Append does no duplicate search, unlike Insert.
        into.Append(child);
        child->CollectInto(into);
    }
}

DrawOrderKey HierarchyNode::MakeDrawOrderKey() const
{
    DrawOrderKey key;
    key.spawner = HasPrototype();
    key.made = m_made;
    return key;
}

void HierarchyNode::Refresh(bool recursive)
{
    if (m_registration)
        SceneGraph::Unregister(this, recursive, true, true);
}

std::vector<IntrusivePtr<HierarchyNode>> HierarchyNode::ChildrenSnapshot() const
{
    if (!m_children)
        return {};
    return m_children->Nodes();
}
