#include "media/HierarchyNode.h"

#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "media/SceneGraph.h"

#include <algorithm>

namespace {

int32_t s_nextSerial { 1 };

constexpr int64_t kKilledExpiry = 1;

}

bool HierarchyNode::Attachment::Insert(const IntrusivePtr<HierarchyNode>& node)
{
    if (!node || Contains(node.Get()))
        return false;
    m_nodes.push_back(node);
    return true;
}

bool HierarchyNode::Attachment::Erase(const HierarchyNode* node)
{
    auto found = std::find(m_nodes.begin(), m_nodes.end(), node);
    if (found == m_nodes.end())
        return false;
    m_nodes.erase(found);
    return true;
}

bool HierarchyNode::Attachment::Contains(const HierarchyNode* node) const
{
    return std::find(m_nodes.begin(), m_nodes.end(), node) != m_nodes.end();
}

HierarchyNode::HierarchyNode()
    : m_timer(Application::Instance()->GetTimer())
    , m_serial(s_nextSerial++)
{
}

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
    if (unregister)
        SceneGraph::Unregister(child.Get(), true, true, false);
    if (!m_children || !m_children->Erase(child.Get()))
        return false;
    child->m_parent = nullptr;
    return true;
}

void HierarchyNode::DetachAll()
{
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
    for (const IntrusivePtr<HierarchyNode>& child : ChildrenSnapshot()) {
        if (!child->HasPrototype() && !child->IsAlive() && !child->m_registration)
            Detach(child, false);
    }
    m_needsPurge = false;
}

IntrusivePtr<HierarchyNode> HierarchyNode::CloneTree(bool withPrototype) const
{
    IntrusivePtr<HierarchyNode> copy = Clone(withPrototype);
    if (!copy || !m_children)
        return copy;
    for (const IntrusivePtr<HierarchyNode>& child : m_children->Nodes())
        copy->Attach(child->CloneTree(withPrototype));
    return copy;
}

void HierarchyNode::ShiftTime(int64_t delta, bool recursive)
{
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
        into.Append(child);
        child->CollectInto(into);
    }
}

DrawOrderKey HierarchyNode::MakeDrawOrderKey() const
{
    DrawOrderKey key;
    key.spawner = HasPrototype();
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
