#include "media/SceneNode.h"

#include <cmath>

namespace {

constexpr float kNoBounds = 1000000.0f;
constexpr float kTinyExtent = 0.01f;
constexpr int64_t kKilledExpiry = 1;

void GrowBounds(const VisualNode& node, bool visibleOnly, Vector2& min, Vector2& max)
{
    if (!node.IsAlive() || node.GetExpiry() == kKilledExpiry || (visibleOnly && !node.IsVisible())
        || node.HasTinyGeometry())
        return;
    const SpriteGeometry& g = node.GetGeometry();
    Vector2 s(node.GetWorldScale().x * node.GetSizeScale().x, node.GetWorldScale().y * node.GetSizeScale().y);
    const Vector3& p = node.GetWorldPosition();
    float left = p.x - g.anchorX * s.x;
    float top = p.y - g.anchorY * s.y;
    float right = p.x + (g.width - g.anchorX) * s.x;
    float bottom = p.y + (g.height - g.anchorY) * s.y;
    if (right - left < kTinyExtent && bottom - top < kTinyExtent)
        return;
    min.x = std::min(min.x, left);
    min.y = std::min(min.y, top);
    max.x = std::max(max.x, right);
    max.y = std::max(max.y, bottom);
}

}

void SceneNode::Update()
{
    PhysicalNode::Update();
}

IntrusivePtr<HierarchyNode> SceneNode::Clone(bool withPrototype) const
{
    auto copy = MakeCounted<SceneNode>(*this);
    if (withPrototype && HasPrototype())
        copy->SetPrototype(MakeCounted<NodePrototype>(*GetPrototype()));
    copy->UpdateWorldTransform();
    copy->UpdateColor();
    return copy;
}

void SceneNode::TriggerSpawn(int64_t, bool)
{
}

void SceneNode::SetVisible(bool visible, bool recursive, bool self)
{
    if (self && visible != IsVisible()) {
        Refresh(false);
        SetVisibleFlag(visible);
    }
    if (!recursive)
        return;
    for (const IntrusivePtr<HierarchyNode>& child : ChildrenSnapshot()) {
        if (auto* node = dynamic_cast<SceneNode*>(child.Get()))
            node->SetVisible(visible, true, true);
    }
}

void SceneNode::SetColorRecursive(uint32_t color, bool self)
{
    if (self)
        SetColor(color);
    for (const IntrusivePtr<HierarchyNode>& child : ChildrenSnapshot()) {
        if (auto* node = dynamic_cast<SceneNode*>(child.Get()))
            node->SetColorRecursive(color, true);
    }
}

void SceneNode::GetBounds(Vector2& min, Vector2& max, bool includeSelf, bool visibleOnly) const
{
    min = Vector2(kNoBounds, kNoBounds);
    max = Vector2(-kNoBounds, -kNoBounds);
    if (includeSelf)
        GrowBounds(*this, visibleOnly, min, max);
    if (IntrusivePtr<Attachment> descendants = CollectDescendants()) {
        for (const IntrusivePtr<HierarchyNode>& node : descendants->Nodes()) {
            if (auto* visual = dynamic_cast<const VisualNode*>(node.Get()))
                GrowBounds(*visual, visibleOnly, min, max);
        }
    }
    if (min.x <= max.x && min.y <= max.y) {
        Vector2 origin(GetWorldPosition().x, GetWorldPosition().y);
        min = min - origin;
        max = max - origin;
        return;
    }
    min = Vector2(GetPosition().x, GetPosition().y);
    max = min;
}

void SceneNode::AlignAt(const Vector2& point, int horizontal, int vertical, bool visibleOnly)
{
    Vector2 min;
    Vector2 max;
    GetBounds(min, max, true, visibleOnly);
    const Vector2& scale = GetScale();
    min = Vector2(min.x * scale.x, min.y * scale.y);
    max = Vector2(max.x * scale.x, max.y * scale.y);
    float x = GetPosition().x;
    float y = GetPosition().y;
    switch (horizontal) {
    case kAlignHorizontalCentre:
        x = point.x - std::floor((min.x + max.x) / 2);
        break;
    case kAlignLeft:
        x = point.x - min.x;
        break;
    case kAlignRight:
        x = point.x - max.x;
        break;
    default:
        break;
    }
    switch (vertical) {
    case kAlignVerticalCentre:
        y = point.y - std::floor((min.y + max.y) / 2);
        break;
    case kAlignTop:
        y = point.y - min.y;
        break;
    case kAlignBottom:
        y = point.y - max.y;
        break;
    default:
        break;
    }
    SetPosition(x, y, GetPosition().z);
}
