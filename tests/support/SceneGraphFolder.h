#pragma once

#include "media/SceneGraph.h"
#include "support/TempFolder.h"

// The scene graph with the engine's files (configuration, engine log) in the test's own folder instead of the
// working folder that every test program shares.
SceneGraph* SceneGraphStoringIn(const TempFolder& folder);
