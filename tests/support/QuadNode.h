#pragma once

#include "core/object/IntrusivePtr.h"
#include "media/SceneNode.h"

// A bare 4x4 scene node anchored at its centre.
IntrusivePtr<SceneNode> Quad();
