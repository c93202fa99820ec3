/*
 * Moves the selected unit along a route of map cells by sending move requests. The constructor
 * sets the starting cell aside as the target, cuts the rest to the unit's action points and, with
 * fast movement on, sends the whole walk at once and leaves nothing to do. Otherwise the cells
 * stay in way, and repeated calls to Step send them one by one, each after the unit has reached
 * the one before. An empty way means the walk is over.
 */
#include "battle/view/UnitWayPointManager.h"

#include "battle/control/BattleController.h"
#include "battle/view/MapView.h"
#include "client/config/UserConfig.h"
#include "client/messages/BattleRequests.h"
#include "core/log/LogLine.h"
#include "model/world/WayPoint.h"

#include <algorithm>
#include <iterator>

namespace {

// The map update the next step waits for.
constexpr int32_t kMapItemsMessage = 511;

WayPoint ToWayPoint(const CellPoint& cell)
{
    // The casts keep only the low eight bits, so 256 would turn into 0; check a cell with
    // FitsWayPoint first.
    return { static_cast<uint8_t>(cell.x), static_cast<uint8_t>(cell.y) };
}

} // namespace

UnitWayPointManager::UnitWayPointManager(const std::vector<CellPoint>& route)
{
    if (route.empty())
        return;
    target = route.front();
    way.assign(std::next(route.begin()), route.end());
    BattleController* battle = BattleController::Instance();
    unit = battle->FindLivingUnit(battle->selectedUnitId);
    if (!unit || !unit->unit) {
        unit = nullptr;
        way.clear();
        LogLine(LogLevelInfo) << "WayPointManager: source unit not found";
        return;
    }
    MapView* view = MapView::Instance();
    if (!view->IsCellOnScreen(unit->GetPosition())) {
        const Vector3 point = view->CellToScreen(unit->GetPosition(), false);
        view->ScrollTo(Vector2(-point.x, -point.y), true);
    }
    // The unit never asks for more steps than it can pay.
    const auto affordable = static_cast<size_t>(std::max<int32_t>(unit->GetActionPoints(GameUnit::kPointsTotal), 0));
    // With 3 points and a way of 5 cells, the first 3 stay; a negative point count was raised to 0
    // above and empties the way.
    if (way.size() > affordable)
        way.resize(affordable);
    battle->UpdatePathPreview(0);
    if (!UserConfig::Instance()->settings.fastUnitMovement)
        return;
    std::vector<WayPoint> points;
    for (const CellPoint& cell : way) {
        // Stopping here instead of skipping the cell keeps the points sent an unbroken start of
        // the route.
        if (!FitsWayPoint(cell))
            break;
        points.push_back(ToWayPoint(cell));
    }
    if (!points.empty())
        SendMove(unit->unit->unitId, points);
    way.clear();
}

UnitWayPointManager::~UnitWayPointManager() = default;

void UnitWayPointManager::Step()
{
    BattleController* battle = BattleController::Instance();
    // The target begins as the route's first cell, so a unit standing there passes the position
    // test on the first call.
    if (!unit || !unit->unit || unit->GetPosition() != target || way.empty()
        || battle->HasQueuedDatagram(kMapItemsMessage))
        return;
    target = way.front();
    way.pop_front();
    const IntrusivePtr<Matrix<int32_t>>& passability = battle->passability;
    // Passability 0 means the cell can be entered. A blocked cell, or one outside the matrix, ends
    // the walk below, and only the last cell of the way can lead to an action.
    if (passability && passability->IsInsidePoint(target) && passability->AtPoint(target) == 0) {
        if (!FitsWayPoint(target) || !SendMove(unit->unit->unitId, { ToWayPoint(target) }))
            way.clear();
        return;
    }
    const bool last = way.empty();
    way.clear();
    if (!last || !interactAtEnd || unit->GetActionPoints(GameUnit::kPointsCommon) == 0)
        return;
    // The action may drop the controller's walker, this one.
    const IntrusivePtr<UnitWayPointManager> keep(this);
    const CellPoint cell = target;
    battle->PerformAction(cell, true, true);
}

bool UnitWayPointManager::FitsWayPoint(const CellPoint& cell)
{
    const auto fits = [](int16_t value) { return value >= 0 && value < WayPoint::kNoCell; };
    if (fits(cell.x) && fits(cell.y))
        return true;
    LogLine(LogLevelWarning) << "WayPointManager: cell (" << cell.x << ", " << cell.y
                             << ") lies beyond the way points - the walk stops before it";
    return false;
}
