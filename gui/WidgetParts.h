#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Vector3.h"
#include "media/SceneNode.h"

#include <cstdint>

class XMLElement;

// The centre and size of a widget element from its "position" child or its corner children ("lefttop" or
// "topleft", "rightbottom" or "bottomright"); corners win, and a missing corner is the other one -/+ the size.
void ReadWidgetPlacement(const XMLElement& element, Vector3& centre, float& width, float& height);

// A plain quad anchored at its centre; its colour tints the attached nodes only when asked.
IntrusivePtr<SceneNode> MakeColorQuad(float width, float height, uint32_t color, bool colorToChildren);

// Gives a quad made by MakeColorQuad another size, keeping its colours.
void ResizeColorQuad(SceneNode& node, float width, float height);
