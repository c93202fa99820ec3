#pragma once

#include "model/world/GameTrap.h"

#include <cstdint>
#include <vector>

// The traps of the running battle in the order they were added.
class TrapManager : public Object {
public:
    using TrapList = std::vector<IntrusivePtr<GameTrap>>;

    TrapManager() = default;

    void AddTrap(const IntrusivePtr<GameTrap>& trap);
    IntrusivePtr<GameTrap> FindTrap(int64_t trapId) const;
    // False when no trap has the id.
    bool RemoveTrap(int64_t trapId);
    // The first trap of any team on the cell; hidden traps lie on no cell.
    IntrusivePtr<GameTrap> FindTrapAt(const CellPoint& cell) const;
    // The traps on the cell of every team but the given one.
    TrapList GetTrapsAt(const CellPoint& cell, int16_t team) const;
    // Appends the damaging traps without clearing the list.
    void GetWeaponTraps(TrapList& out) const;
    void GetTraps(TrapList& out) const;

private:
    TrapList::const_iterator FindById(int64_t trapId) const;
    static bool IsOnMap(const CellPoint& cell);

    TrapList m_traps;
};
