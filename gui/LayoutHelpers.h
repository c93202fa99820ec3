#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"
#include "gui/EventData.h"
#include "gui/LanguageResources.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// Calls the reader with the attribute's text when it is there and not empty.
template<class Reader>
void IfAttribute(const XMLElement& element, const char* attribute, Reader reader)
{
    std::string text = element.GetAttribute(attribute);
    if (!text.empty())
        reader(text);
}

// Calls the reader with the attribute's text whenever the element has the attribute, even an empty one.
template<class Reader>
void IfAttributePresent(const XMLElement& element, const char* attribute, Reader reader)
{
    if (element.attributes.count(attribute) != 0)
        reader(element.GetAttribute(attribute));
}

inline int32_t ReadInt(const std::string& text)
{
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

inline std::string Translated(const std::string& text)
{
    return LanguageResources::Instance()->Translate(text);
}

// The event data that only names a node.
inline IntrusivePtr<EventData> Look(const IntrusivePtr<SceneNode>& node)
{
    return MakeCounted<EventData>(nullptr, nullptr, node);
}

// A copy of the node with its whole subtree; null for null.
inline IntrusivePtr<SceneNode> CopyNodeTree(const IntrusivePtr<SceneNode>& node)
{
    return node ? DynamicPtrCast<SceneNode>(node->CloneTree(true)) : nullptr;
}
