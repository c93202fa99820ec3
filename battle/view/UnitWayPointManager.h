#pragma once

#include "core/object/BaseCounted.h"
#include "core/util/CellPoint.h"

#include <iterator>
#include <list>
#include <vector>

// The selected unit's walk along its way points, one move request at a time.
class UnitWayPointManager : public Object {
public:
    UnitWayPointManager() = default;
    // The route starts on the unit's own cell, which is not walked.
    explicit UnitWayPointManager(const std::vector<CellPoint>& route)
    {
        if (route.empty())
            return;
        target = route.front();
        way.assign(std::next(route.begin()), route.end());
    }
    ~UnitWayPointManager() override = default;

    // Sends the next step once the unit stands on its target.
    void Step() { }

    // When the last cell cannot be entered, the action is performed on it.
    bool interactAtEnd { false };
    // The cells still to walk, in order.
    std::list<CellPoint> way;
    // The cell the unit was last sent to.
    CellPoint target;
};
