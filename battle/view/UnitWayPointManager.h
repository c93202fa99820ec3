#pragma once

#include "core/object/BaseCounted.h"

// The selected unit's walk along its way points, one move request at a time.
class UnitWayPointManager : public Object {
public:
    ~UnitWayPointManager() override = default;
};
