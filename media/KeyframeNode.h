#pragma once

#include "media/VisualNode.h"

// The key-frame layer of a node.
class KeyframeNode : public VisualNode {
public:
    KeyframeNode() = default;
    KeyframeNode(const KeyframeNode&) = default;

    void Update() override;
    IntrusivePtr<HierarchyNode> Clone(bool withPrototype) const override;
};
