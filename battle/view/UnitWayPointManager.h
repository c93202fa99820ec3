#pragma once

#include "core/object/BaseCounted.h"
#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "model/world/GameUnit.h"

#include <list>
#include <vector>

// The selected unit's walk along its way points, one move request at a time, or the whole route in one with the
// fast movement option.
class UnitWayPointManager : public Object {
public:
    UnitWayPointManager() = default;
    // The route starts on the unit's own cell, which is not walked. The walk is cut to the unit's action points.
    explicit UnitWayPointManager(const std::vector<CellPoint>& route);
    ~UnitWayPointManager() override;

    // Sends the next step once the unit stands on its target and the replay holds no map update.
    void Step();

    // When the last cell cannot be entered, the action is performed on it.
    bool interactAtEnd { false };
    // The walking unit; null when the walk found none.
    IntrusivePtr<GameUnit> unit;
    // The cells still to walk, in order.
    std::list<CellPoint> way;
    // The cell the unit was last sent to.
    CellPoint target;

private:
    // False, with a log line, for a cell a way point cannot carry.
    static bool FitsWayPoint(const CellPoint& cell);
};
