#pragma once

#include "core/object/BaseCounted.h"
#include "core/util/CellPoint.h"

#include <list>

// The selected unit's walk along its way points, one move request at a time.
class UnitWayPointManager : public Object {
public:
    ~UnitWayPointManager() override = default;

    // The cells still to walk, in order.
    std::list<CellPoint> way;
};
