#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"
#include "media/SceneNode.h"

#include <string>

// Calls the reader with the attribute's text when it is there and not empty.
template<class Reader>
void IfAttribute(const XMLElement& element, const char* attribute, Reader reader)
{
    std::string text = element.GetAttribute(attribute);
    if (!text.empty())
        reader(text);
}

// A copy of the node with its whole subtree; null for null.
inline IntrusivePtr<SceneNode> CopyNodeTree(const IntrusivePtr<SceneNode>& node)
{
    return node ? DynamicPtrCast<SceneNode>(node->CloneTree(true)) : nullptr;
}
