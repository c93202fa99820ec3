#pragma once

#include "core/util/CellPoint.h"
#include "model/world/ShotTarget.h"

#include <vector>

class Map;
class Stuff;
struct StatBonus;
struct UnitStatusBlock;

// Whether the weapon's shot from one cell reaches the other over the map; a blocked line names the blocking cell.
bool HasLineOfFire(const Stuff& weapon, const CellPoint& from, const CellPoint& to, Map& map, CellPoint* blockingCell);

// Keeps the candidates a shot of the weapon at the target would hit, with their distance and hit chance; the target
// moves to the impact cell when the line is blocked.
bool FilterShotZone(const Stuff& weapon, const CellPoint& shooter, CellPoint* target,
    std::vector<ShotTarget>& candidates, Map& map, const StatBonus* bonus, const UnitStatusBlock* effects);
