#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Vector2.h"
#include "media/SceneNode.h"

// The dotted line one pixel high that parts a player list's groups, held at its hot spot.
IntrusivePtr<SceneNode> MakeDottedLine(float width, const Vector2& hotSpot);
