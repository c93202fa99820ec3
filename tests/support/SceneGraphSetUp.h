#pragma once

#include "support/ProjectData.h"
#include "support/TempFolder.h"

#include <cstdint>
#include <string>
#include <vector>

class SceneGraph;

// Makes the scene graph in a window of the given size, with its engine log in the temporary folder.
SceneGraph* StartSceneGraph(TempFolder& storage, int width = 800, int height = 600);

// Draws one frame of the registered nodes and reads its pixels (ARGB, row by row) before it is shown;
// empty when the screen cannot be read. A background of 0 or above is cleared to first.
std::vector<uint32_t> RenderFrame(SceneGraph* graph, int64_t background = -1);
