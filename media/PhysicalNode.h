#pragma once

#include "media/KeyframeNode.h"

// The motion layer of a node.
class PhysicalNode : public KeyframeNode {
public:
    PhysicalNode() = default;
    PhysicalNode(const PhysicalNode&) = default;

    void Update() override;
    IntrusivePtr<HierarchyNode> Clone(bool withPrototype) const override;
};
