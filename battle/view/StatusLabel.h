#pragma once

#include "media/SceneNode.h"

#include <string>

// The floating label of a battle notice: up to three centred text lines, the last in the large font at the label's
// point and each earlier one above it; an empty line takes no room. The effect node, when given, goes on last.
IntrusivePtr<SceneNode> BuildStatusLabel(const std::string& text1, const std::string& text2, const std::string& text3,
    const IntrusivePtr<SceneNode>& effect);
