/*
 * Copies a node's attached children into a vector of scene nodes; a node whose child lookup gives
 * null yields an empty vector.
 */
#pragma once

#include "media/SceneNode.h"

#include <vector>

// A node's children in attachment order.
inline std::vector<IntrusivePtr<SceneNode>> Children(const SceneNode& node)
{
    std::vector<IntrusivePtr<SceneNode>> children;
    if (IntrusivePtr<HierarchyNode::Attachment> attached = node.GetChildren()) {
        for (const IntrusivePtr<HierarchyNode>& child : attached->Nodes())
            children.push_back(DynamicPtrCast<SceneNode>(child));
    }
    return children;
}
