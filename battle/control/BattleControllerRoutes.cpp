/*
 * Draws the walk preview of the selected unit and the view circle of an optic. RebuildRouteManager
 * turns the passability matrix, the units in play and other teams' armed traps into a cost matrix,
 * and starts a route manager at the unit's cell. UpdatePathPreview then asks that manager for the
 * path to cursorCell and draws it under pathNode, so it shows nothing before the first rebuild and
 * knows obstacles only as they stood at the last one. The view circle lives in zoneNode, which the
 * shot zone drawing also uses, so each replaces the other.
 */
#include "battle/control/BattleController.h"

#include "battle/control/BattleControllerLocal.h"
#include "battle/view/MapView.h"
#include "battle/view/VisualUnit.h"
#include "client/GameClient.h"
#include "gui/NodeTemplateCache.h"
#include "model/world/GameTrap.h"
#include "rules/StuffKinds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

using namespace battle_controller;

namespace {

constexpr int32_t kWalkCursor = 10;
// A walk may be ordered while the path has fewer cells than the action points and this.
constexpr int32_t kReachSlack = 14;
// The line runs from a quarter to three quarters of each step.
constexpr float kStepLineFrom = 0.25f;
constexpr float kStepLineTo = 0.75f;
constexpr float kReachedLineWidth = 4.0f;
constexpr float kPlainLineWidth = 1.0f;
constexpr uint32_t kInReachColour = 0x00FF00;
constexpr uint32_t kOutOfReachColour = 0xFF0000;
constexpr uint32_t kReachedAlpha = 0xFF000000;
constexpr uint32_t kUnreachedAlpha = 0x66000000;
constexpr int32_t kPathLayer = 3;
constexpr int32_t kGhostLayer = 4;
constexpr uint32_t kGhostColour = 0xEE99FF99;
// The move mode of the action-point row: bonus points go first.
constexpr int32_t kMoveApMode = 1;
constexpr const char* kViewZoneNode = "/-object/viewzone.xml";
constexpr int32_t kZoneLayer = 3;
constexpr float kSmallestZone = 0.1f;
constexpr uint32_t kOpticRefusedColour = 0x55FF3333;

// The flat point is for nodes attached to the map root, such as the path line, the ghost and the
// zone; ScreenPoint passes the other flag and serves the cost labels.
Vector2 FlatMapPoint(const CellPoint& cell)
{
    const Vector3 point = MapView::Instance()->CellToScreen(cell, false);
    return Vector2(point.x, point.y);
}

Vector2 ScreenPoint(const CellPoint& cell)
{
    const Vector3 point = MapView::Instance()->CellToScreen(cell, true);
    return Vector2(point.x, point.y);
}

} // namespace

// Releases only the walker. The drawn line in pathNode and the pathInReach flag are not touched
// here.
void BattleController::DropPathPreview()
{
    Probe("DropPathPreview", {});
    wayPointWalker = nullptr;
}

void BattleController::RebuildRouteManager()
{
    Probe("RebuildRouteManager", {});
    // On any of these early exits the previous route manager stays in place, so routeManager being
    // set does not prove that it is current.
    const IntrusivePtr<GameUnit> selected = FindLivingUnit(selectedUnitId);
    if (!passability || !selected || !IsOwnTurn())
        return;
    ShowExchangeButton(false);
    routeManager = MakeCounted<RouteManager>(BuildRouteCosts(), selected->GetPosition());
}

// Needs passability to be set, which RebuildRouteManager checks first. Zero cells keep their zero;
// every other value becomes kBlocked, whatever it was.
IntrusivePtr<Matrix<int32_t>> BattleController::BuildRouteCosts() const
{
    auto costs = MakeCounted<Matrix<int32_t>>(*passability);
    int32_t* cells = costs->Data();
    const size_t count = static_cast<size_t>(costs->GetWidth()) * static_cast<size_t>(costs->GetHeight());
    for (size_t i = 0; i < count; ++i) {
        if (cells[i] != 0)
            cells[i] = RouteManager::kBlocked;
    }
    // Units and traps may report a cell outside the matrix; the test keeps such a cell from being
    // written.
    const auto block = [&costs](const CellPoint& cell) {
        if (costs->IsInsidePoint(cell))
            costs->AtPoint(cell) = RouteManager::kBlocked;
    };
    if (unitManager) {
        // The selected unit is not left out, so its own cell, the start of the route, is blocked
        // as well when it is in play.
        for (const IntrusivePtr<GameUnit>& unit : unitManager->GetUnits()) {
            if (unit->IsInPlay())
                block(unit->GetPosition());
        }
    }
    if (trapManager) {
        TrapManager::TrapList traps;
        trapManager->GetTraps(traps);
        for (const IntrusivePtr<GameTrap>& trap : traps) {
            // A sensor trap has no weapon and never blocks; nor do the own team's traps.
            if (trap->HasWeapon() && trap->GetTeam() != ownTeam)
                block(trap->GetPosition());
        }
    }
    return costs;
}

// Clears the old preview first and draws a new one only if all conditions hold. Passing 0 action
// points is therefore the way to just clear it, as BuildAttackHint does before it draws its own
// marks.
void BattleController::UpdatePathPreview(int32_t actionPoints)
{
    Probe("UpdatePathPreview", { actionPoints });
    if (pathNode) {
        if (pathNode->GetParent())
            pathNode->GetParent()->Detach(pathNode, true);
        KillNode(pathNode);
    }
    // A negative start cell makes ShowDamagedCells remove its node and draw nothing.
    ShowDamagedCells(CellPoint(-1, -1), CellPoint(-1, -1));
    ShowApCostLabel(Vector2(), kMoveApMode, -1, -1, false);
    pathInReach = false;
    const IntrusivePtr<GameUnit> selected = FindLivingUnit(selectedUnitId);
    if (!routeManager || !selected || IsWalking() || actionPoints == 0 || actionMode != kModeNone)
        return;

    const IntrusivePtr<Map> map = visualMap ? visualMap->GetMap() : nullptr;
    const bool blocked = routeManager->IsBlocked(cursorCell);
    bool interact = false;
    // Chests and doors are looked for only on a blocked cell, and a door only where there is no
    // chest. Using either costs one point on top of the walk, but a bag does not.
    if (blocked && map) {
        const IntrusivePtr<MapItem> chest = map->FindItemAt(cursorCell, MapObjectProto::kTypeContainer, false);
        const IntrusivePtr<MapItem> door
            = chest ? nullptr : map->FindItemAt(cursorCell, MapObjectProto::kTypeDoor, true);
        if (chest) {
            interact = !chest->IsBag();
        } else if (door) {
            interact = true;
            // The unit already stands next to the door, so the whole cost is the one point for the
            // door. No line is drawn and pathInReach stays false.
            if (IsAdjacent(routeManager->GetStart(), door->cell)) {
                ShowApCostLabel(ScreenPoint(door->cell), kActionApMode, 1, 1, false);
                return;
            }
        }
    }

    const std::vector<CellPoint> path = routeManager->GetPath(cursorCell, false);
    // Nothing leads there: the walk cannot start.
    if (path.empty()) {
        SetHoverCursor(kImpossibleCursor);
        return;
    }
    // The path holds its start cell too, so n cells are n - 1 steps. With 3 points, a path of 5
    // cells is too long (4 > 3) but still in reach (5 < 17).
    const auto n = static_cast<int32_t>(path.size());
    const bool tooLong = n - 1 > actionPoints;
    pathInReach = n < actionPoints + kReachSlack;

    std::vector<Vector2> reached;
    std::vector<Vector2> unreached;
    int32_t remaining = actionPoints;
    // The counter also drops on the last cell, which has no step, and the cost below relies on
    // that. With 3 points and 5 cells, steps 0 to 2 go to the reached line and steps 2 and 3 to
    // the unreached one.
    for (size_t i = 0; i < path.size(); ++i, --remaining) {
        if (i + 1 == path.size())
            continue;
        const Vector2 p = FlatMapPoint(path[i]);
        const Vector2 step = FlatMapPoint(path[i + 1]) - p;
        const Vector2 from = p + step * kStepLineFrom;
        const Vector2 to = p + step * kStepLineTo;
        // The step bought by the last point belongs to both lines.
        if (remaining > 0)
            reached.insert(reached.end(), { from, to });
        if (remaining <= 1)
            unreached.insert(unreached.end(), { from, to });
    }
    // After the loop remaining is actionPoints - n, so this gives n - 1 steps. With 3 points and 5
    // cells remaining is -2, and the cost is 3 + 2 - 1 = 4, or 5 with a chest or door.
    const int32_t cost = actionPoints - remaining - 1 + (interact ? 1 : 0);
    ShowApCostLabel(ScreenPoint(cursorCell), kMoveApMode, cost, cost, true);

    // A path that is too long or ends on a blocked cell, yet is in reach, leaves the cursor as it
    // was.
    if (!tooLong && !blocked)
        SetHoverCursor(kWalkCursor);
    else if (!pathInReach)
        SetHoverCursor(kImpossibleCursor);

    pathNode = MakeCounted<SceneNode>();
    const uint32_t colour = pathInReach ? kInReachColour : kOutOfReachColour;
    NodeTemplateCache* lines = NodeTemplateCache::Instance();
    // Joints and line width are settings of the shared cache and would carry over to other lines.
    // The joints go back to the value found here, the width to the plain one.
    const bool joints = lines->GetPolylineJoints();
    lines->SetPolylineJoints(false);
    if (!reached.empty()) {
        lines->SetLineWidth(kReachedLineWidth);
        pathNode->Attach(lines->CreatePolyline(reached, kReachedAlpha | colour, false));
    }
    if (!unreached.empty()) {
        lines->SetLineWidth(kPlainLineWidth);
        pathNode->Attach(lines->CreatePolyline(unreached, kUnreachedAlpha | colour, false));
    }
    lines->SetLineWidth(kPlainLineWidth);
    lines->SetPolylineJoints(joints);
    pathNode->SetLayer(kPathLayer, true);

    // The ghost stands on the last cell the points pay for, or on the goal if that comes first:
    // min(4, 3) = 3 in the example above. It needs a cell before it to face away from, hence the
    // test for 1.
    const int32_t ghostCell = std::min(n - 1, actionPoints);
    if (ghostCell >= 1)
        AddGhost(*selected, path[static_cast<size_t>(ghostCell)], path[static_cast<size_t>(ghostCell - 1)]);
    if (const IntrusivePtr<SceneNode>& root = MapView::Instance()->GetRoot())
        root->Attach(pathNode);
}

// Must run after pathNode is created, because the ghost is attached to it and goes with it. A unit
// whose visual is not a VisualUnit gets no ghost.
void BattleController::AddGhost(const GameUnit& unit, const CellPoint& cell, const CellPoint& from)
{
    const auto* figure = dynamic_cast<const VisualUnit*>(unit.visual.Get());
    if (!figure || !pathNode)
        return;
    auto faces = MakeCounted<UnitFaceManager>(figure->GetFaces().GetFaces(), figure->IsMale());
    auto ghost = MakeCounted<SceneNode>();
    faces->SetTargetNode(ghost);
    faces->SetAppearance(figure->GetAppearance());
    // The ghost looks along the last step it made, from the previous cell to its own.
    faces->SetPose(CellOffsetToDirection(cell - from), UnitFaceManager::kStanding);
    faces->Update(true);
    ghost->SetColorOnce(kGhostColour);
    ghost->SetLayer(kGhostLayer, true);
    const Vector2 point = FlatMapPoint(cell);
    ghost->SetPosition(point.x, point.y, -point.y);
    pathNode->Attach(ghost);
}

// The old zone is removed in every case, so a radius of 0.1 or less serves to hide it. A colour of
// 0 keeps the colours of the template.
void BattleController::ShowViewZone(const CellPoint& centre, float radius, uint32_t colour)
{
    KillNode(zoneNode);
    if (radius <= kSmallestZone)
        return;
    zoneNode = NodeTemplateCache::Instance()->Spawn(kViewZoneNode, 0);
    if (!zoneNode)
        return;
    if (colour != 0)
        zoneNode->SetColor(colour);
    // The scale is in cells: a radius of 4 gives about 5.66 cell widths by 5.66 cell heights.
    zoneNode->SetScaleVec(
        Vector2(MapView::kCellHalfWidth * 2, MapView::kCellHalfHeight * 2) * (std::numbers::sqrt2_v<float> * radius),
        true);
    const Vector2 point = FlatMapPoint(centre);
    zoneNode->SetPosition(point.x, point.y, kZoneDepth);
    zoneNode->SetLayer(kZoneLayer, true);
    if (const IntrusivePtr<SceneNode>& root = MapView::Instance()->GetRoot())
        root->Attach(zoneNode);
}

void BattleController::ShowOpticZone(
    const IntrusivePtr<GameUnit>& unit, const CellPoint& centre, const IntrusivePtr<Stuff>& optic, bool ok)
{
    // Without a unit or an optic the zone only goes.
    float radius = 0;
    const auto* proto = optic ? dynamic_cast<const OpticProto*>(optic->GetPrototype().Get()) : nullptr;
    // The unit's bonuses enter the radius, so the same optic can show a different circle for
    // another unit.
    if (unit && proto)
        radius = proto->GetViewRadius(&unit->bonus);
    ShowViewZone(centre, radius, ok ? 0 : kOpticRefusedColour);
}
