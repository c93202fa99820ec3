#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Named.h"
#include "core/util/Vector2.h"
#include "core/util/xml/XMLElement.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <string>

// A small named picture that text and widgets embed, with an optional look for the disabled state.
class Icon : public Object, public Named {
public:
    static constexpr int kNoShadow = -1;

    Icon() = default;
    // Reads an icon element of an icon-set file; the path is for messages.
    Icon(const XMLElement& element, const std::string& path);

    // A copy of the node, or of the disabled node when disabled and there is one; null without a node.
    IntrusivePtr<SceneNode> CreateNode(bool enabled) const;
    Vector2 GetDisplaySize(float textHeight) const;
    IntrusivePtr<SceneNode> CreateStyledNode(
        uint32_t color, float textHeight, int shadowType, uint32_t shadowColor, bool enabled) const;

    bool fixedSize { false };
    bool fixedColor { false };
    IntrusivePtr<SceneNode> node;
    IntrusivePtr<SceneNode> disabledNode;
};
