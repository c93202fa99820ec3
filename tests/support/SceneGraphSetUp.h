#pragma once

#include "support/TempFolder.h"

class SceneGraph;

// Makes the scene graph in a window of the given size, with its engine log in the temporary folder.
SceneGraph* StartSceneGraph(TempFolder& storage, int width = 800, int height = 600);
