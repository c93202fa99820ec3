#pragma once

#include "core/object/IntrusivePtr.h"
#include "media/SceneNode.h"

// A bar of that size in a green frame on a black ground, filled from its left edge to the fraction (clamped to
// 0 .. 1, not a number = empty) in red, yellow or green by how full it is. A vertical bar fills upwards.
IntrusivePtr<SceneNode> CreateBarNode(bool horizontal, float width, float height, float fraction);
