#pragma once

#include "core/object/IntrusivePtr.h"
#include "model/lobby/GlobalMapLandscape.h"
#include "model/lobby/GlobalMapTerrain.h"

// What one cell of the global map is drawn with; any part may be missing.
class GlobalMapCell : public Object {
public:
    IntrusivePtr<GlobalMapLandscape> landscape;
    IntrusivePtr<GlobalMapTerrain> terrain1;
    IntrusivePtr<GlobalMapTerrain> terrain2;
};
