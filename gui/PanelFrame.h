#pragma once

#include "core/object/IntrusivePtr.h"
#include "media/SceneNode.h"

#include <cstdint>

// A frame around the rectangle from one sample, the art of its top-right corner: four mirrored corners, sides
// stretched from the sample's edge pixels and, for a non-zero colour, a plain background grown by the extra size.
void BuildPanelFrame(const IntrusivePtr<SceneNode>& sample, uint32_t backgroundColor, float extraWidth,
    float extraHeight, SceneNode& parent, float left, float top, float right, float bottom);
