#include "media/PhysicalNode.h"

void PhysicalNode::Update()
{
    KeyframeNode::Update();
}

IntrusivePtr<HierarchyNode> PhysicalNode::Clone(bool) const
{
    auto copy = MakeCounted<PhysicalNode>(*this);
    copy->UpdateWorldTransform();
    copy->UpdateColor();
    return copy;
}
