#include "media/KeyframeNode.h"

void KeyframeNode::Update()
{
    VisualNode::Update();
}

IntrusivePtr<HierarchyNode> KeyframeNode::Clone(bool) const
{
    auto copy = MakeCounted<KeyframeNode>(*this);
    copy->UpdateWorldTransform();
    copy->UpdateColor();
    return copy;
}
