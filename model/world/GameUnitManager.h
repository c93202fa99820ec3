#pragma once

#include "model/world/GameUnit.h"

#include <cstdint>
#include <vector>

// Every unit of a battle. "In play": not dead or gone yet; "standing": hit points above 0.
class GameUnitManager : public Object {
public:
    using UnitList = std::vector<IntrusivePtr<GameUnit>>;

    // A unit that died or left stays findable on its cell this long.
    static constexpr int64_t kDeadUnitMilliseconds = 5000;

    explicit GameUnitManager(UnitList units);
    // The units leave the map even while others still hold them.
    ~GameUnitManager() override;

    // Null for id 0.
    IntrusivePtr<GameUnit> FindUnit(int64_t unitId) const;
    IntrusivePtr<GameUnit> FindLivingUnit(int64_t unitId) const;
    IntrusivePtr<GameUnit> FindLivingUnitAt(const CellPoint& cell) const;
    // A unit that died or left on the cell within the last five seconds.
    IntrusivePtr<GameUnit> FindDeadUnitAt(const CellPoint& cell) const;
    // Standing units of the team; team 0 for every team.
    void GetTeamUnits(int16_t team, UnitList& out) const;
    void GetPlayerUnits(int64_t playerId, UnitList& out) const;
    // Standing units of the team; team -1 for every team.
    int32_t CountLivingTeamUnits(int16_t team) const;
    int32_t CountLivingPlayerUnits(int64_t playerId) const;

    const UnitList& GetUnits() const { return m_units; }

private:
    static bool IsOwnedBy(const GameUnit& unit, int64_t playerId);

    UnitList m_units;
};
