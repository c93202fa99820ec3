/*
 * Keeps the battle's traps in one list and answers searches by id, cell, team or weapon with
 * linear scans. Iterators from FindById are used at once, since adding or erasing can invalidate
 * them.
 */
#include "model/world/TrapManager.h"

#include <algorithm>
#include <iterator>

void TrapManager::AddTrap(const IntrusivePtr<GameTrap>& trap)
{
    // Null is dropped here, so the searches can dereference each entry unchecked.
    if (trap)
        m_traps.push_back(trap);
}

IntrusivePtr<GameTrap> TrapManager::FindTrap(int64_t trapId) const
{
    auto found = FindById(trapId);
    return found == m_traps.end() ? nullptr : *found;
}

bool TrapManager::RemoveTrap(int64_t trapId)
{
    auto found = FindById(trapId);
    if (found == m_traps.end())
        return false;
    m_traps.erase(found);
    return true;
}

IntrusivePtr<GameTrap> TrapManager::FindTrapAt(const CellPoint& cell) const
{
    // Hidden traps have a negative position, so without this test a query for such a cell could
    // match them.
    if (!IsOnMap(cell))
        return nullptr;
    auto found = std::ranges::find_if(m_traps, [&cell](const auto& trap) { return trap->GetPosition() == cell; });
    return found == m_traps.end() ? nullptr : *found;
}

TrapManager::TrapList TrapManager::GetTrapsAt(const CellPoint& cell, int16_t team) const
{
    TrapList traps;
    if (!IsOnMap(cell))
        return traps;
    for (const IntrusivePtr<GameTrap>& trap : m_traps) {
        if (trap->GetPosition() == cell && trap->GetTeam() != team)
            traps.push_back(trap);
    }
    return traps;
}

void TrapManager::GetWeaponTraps(TrapList& out) const
{
    std::ranges::copy_if(m_traps, std::back_inserter(out), [](const auto& trap) { return trap->HasWeapon(); });
}

void TrapManager::GetTraps(TrapList& out) const
{
    // Replaces the contents of the list, whereas GetWeaponTraps appends to it.
    out = m_traps;
}

TrapManager::TrapList::const_iterator TrapManager::FindById(int64_t trapId) const
{
    return std::ranges::find_if(m_traps, [trapId](const auto& trap) { return trap->GetId() == trapId; });
}

bool TrapManager::IsOnMap(const CellPoint& cell)
{
    return cell.x >= 0 && cell.y >= 0;
}
