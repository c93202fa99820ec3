#pragma once

#include "core/object/IntrusivePtr.h"
#include "media/SceneNode.h"

#include <cstdint>

// A bar of that size: a dark track and a fill as wide as the fraction, clamped to 0 .. 1. Kind 0 is a health bar.
IntrusivePtr<SceneNode> CreateBarNode(int32_t kind, float width, float height, float fraction);
