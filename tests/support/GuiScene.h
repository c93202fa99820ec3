#pragma once

#include "support/TempFolder.h"

class SceneGraph;

// The scene graph for GUI tests: English, the game cursor, the engine's mouse buttons and the GUI repository;
// null when the graph did not start.
SceneGraph* StartGuiScene(TempFolder& storage, int width, int height);
