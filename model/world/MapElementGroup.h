#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "core/util/xml/XMLElement.h"
#include "model/world/MapObjectProto.h"

#include <vector>

// A weighted choice of object prototypes at an offset, drawn from by the compound readers.
class MapElementGroup : public Object {
public:
    // Unknown prototype names are skipped.
    static IntrusivePtr<MapElementGroup> Parse(const XMLElement& element);

    CellPoint offset;
    std::vector<IntrusivePtr<MapObjectProto>> candidates;
    float chance { 1.0f };
};
