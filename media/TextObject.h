#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Vector2.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <string>

// A built piece of text: its node, the node's bounds and what its creator wants kept with it.
class TextObject : public Object {
public:
    TextObject(const IntrusivePtr<SceneNode>& node, const std::string& hint, uint8_t flag, const Vector2& offset);

    // A deep copy of the node without prototypes; null without a node.
    IntrusivePtr<SceneNode> CloneNode() const;

    std::string text;
    std::string extra;
    Vector2 min;
    Vector2 max;
    Vector2 offset;
    IntrusivePtr<SceneNode> node;
    std::string hint;
    uint8_t flag { 0 };
    // The link handler that made the object.
    int32_t handlerId { 0 };
};
