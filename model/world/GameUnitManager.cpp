/*
 * Finds, lists and counts the units of a battle by walking one list that is set at construction.
 * Two tests of life are in use: the lookups of living units ask IsInPlay, which turns false once a
 * death time is stamped, while lists and counts ask IsStanding, which needs hit points above 0. A
 * unit at 0 hit points without a death time is therefore still found on its cell but no longer
 * counted.
 */
#include "model/world/GameUnitManager.h"

#include "core/app/Application.h"
#include "core/task/Timer.h"

#include <algorithm>

namespace {

constexpr int16_t kEveryTeam = -1;

bool HasId(const GameUnit& unit, int64_t unitId)
{
    // A unit without a record matches no id.
    return unit.unit && unit.unit->unitId == unitId;
}

}

GameUnitManager::GameUnitManager(UnitList units)
    : m_units(std::move(units))
{
}

GameUnitManager::~GameUnitManager()
{
    for (const IntrusivePtr<GameUnit>& unit : m_units)
        unit->visual = nullptr;
}

bool GameUnitManager::IsOwnedBy(const GameUnit& unit, int64_t playerId)
{
    return unit.unit && unit.unit->ownerId == playerId;
}

IntrusivePtr<GameUnit> GameUnitManager::FindUnit(int64_t unitId) const
{
    if (unitId == 0)
        return nullptr;
    auto found = std::ranges::find_if(m_units, [unitId](const auto& unit) { return HasId(*unit, unitId); });
    return found == m_units.end() ? nullptr : *found;
}

IntrusivePtr<GameUnit> GameUnitManager::FindLivingUnit(int64_t unitId) const
{
    if (unitId == 0)
        return nullptr;
    auto found = std::ranges::find_if(
        m_units, [unitId](const auto& unit) { return unit->IsInPlay() && HasId(*unit, unitId); });
    return found == m_units.end() ? nullptr : *found;
}

IntrusivePtr<GameUnit> GameUnitManager::FindLivingUnitAt(const CellPoint& cell) const
{
    auto found =
        std::ranges::find_if(m_units, [&cell](const auto& unit) { return unit->IsInPlay() && unit->cell == cell; });
    return found == m_units.end() ? nullptr : *found;
}

IntrusivePtr<GameUnit> GameUnitManager::FindDeadUnitAt(const CellPoint& cell) const
{
    int64_t now = Application::Instance()->GetTimer()->GetTime();
    // A unit still in play has no death time and is no dead unit, even in the clock's first seconds.
    auto found = std::ranges::find_if(m_units, [&cell, now](const auto& unit) {
        // The limit is inclusive: a unit that died at 12000 is found up to and including 17000. If
        // several died on the cell, the first in list order is returned, not the latest.
        return !unit->IsInPlay() && unit->cell == cell && unit->deathTime + kDeadUnitMilliseconds >= now;
    });
    return found == m_units.end() ? nullptr : *found;
}

void GameUnitManager::GetTeamUnits(int16_t team, UnitList& out) const
{
    out.clear();
    for (const IntrusivePtr<GameUnit>& unit : m_units) {
        // Here 0 selects every team, whereas CountLivingTeamUnits uses -1 for that and takes 0 as
        // an ordinary team number.
        if (unit->IsStanding() && (team == 0 || unit->team == team))
            out.push_back(unit);
    }
}

void GameUnitManager::GetPlayerUnits(int64_t playerId, UnitList& out) const
{
    out.clear();
    for (const IntrusivePtr<GameUnit>& unit : m_units) {
        if (unit->IsStanding() && IsOwnedBy(*unit, playerId))
            out.push_back(unit);
    }
}

int32_t GameUnitManager::CountLivingTeamUnits(int16_t team) const
{
    return static_cast<int32_t>(std::ranges::count_if(m_units, [team](const auto& unit) {
        return unit->IsStanding() && (team == kEveryTeam || unit->team == team);
    }));
}

int32_t GameUnitManager::CountLivingPlayerUnits(int64_t playerId) const
{
    return static_cast<int32_t>(std::ranges::count_if(
        m_units, [playerId](const auto& unit) { return unit->IsStanding() && IsOwnedBy(*unit, playerId); }));
}
