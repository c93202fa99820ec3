/*
 * Runs a pet that follows its owner's unit around the battle map. Update is the driver: it finds
 * the owner, lets the pet choose where to go, may start an idle action and then takes one step.
 * The choices only fill way, a queue of cells; Step takes cells from it and SetCell carries out
 * each move with its fade or walk. A cell with a negative x, as in (-1, -1), stands for being off
 * the map, so leaving is queued like a normal step.
 */
#include "battle/view/VisualPet.h"

#include "battle/control/BattleController.h"
#include "battle/view/MapView.h"
#include "battle/view/VisualUnit.h"
#include "core/app/Application.h"
#include "core/object/Singleton.h"
#include "core/task/TaskManager.h"
#include "core/task/Timer.h"
#include "gui/NodeTemplateCache.h"

#include <cstdlib>

namespace {

// Serials handed out since the last pet manager was made.
int32_t lastPetSerial = 0;

int64_t PetGameNow()
{
    return Application::Instance()->GetGameTimer()->GetTime();
}

// The battle's map, or null.
Map* PetBattleMap()
{
    const IntrusivePtr<VisualMap>& visualMap = BattleController::Instance()->visualMap;
    return visualMap ? visualMap->GetMap().Get() : nullptr;
}

}

VisualPet::VisualPet(int64_t ownerId, int32_t faceId)
    : m_ownerId(ownerId)
    , m_node(MakeCounted<SceneNode>())
    , m_faceNode(MakeCounted<SceneNode>())
    , m_faces(MakeCounted<PetFaceManager>(static_cast<uint16_t>(faceId)))
    , m_serial(++lastPetSerial)
{
    m_faces->SetTargetNode(m_faceNode);
    m_node->Attach(m_faceNode);
    // Picks one of the even directions 0, 2, 4 and 6.
    m_faces->SetPose((std::rand() % 4) * 2, UnitFaceManager::kStanding);

    m_teamColorNode = NodeTemplateCache::Instance()->Spawn(kTeamColorPath, 0);
    if (m_teamColorNode)
        m_node->Attach(m_teamColorNode);

    m_node->SetLayer(kLayer, true);
    m_node->SetTimer(Application::Instance()->GetGameTimer(), true, true);
    if (const IntrusivePtr<SceneNode>& root = MapView::Instance()->GetRoot())
        root->Attach(m_node);

    SetCell(CellPoint(-1, -1), -1);
    // Starts fully transparent, so that the first SetCell onto the map can fade the pet in.
    m_node->SetAlpha(0);

    m_faceTask = MakeCounted<FaceUpdateTask>(m_faces);
    Application::Instance()->GetTaskManager()->AddTask(m_faceTask, kFaceUpdatePeriod);
}

VisualPet::~VisualPet()
{
    // At shutdown the application may already be destroyed, and its task manager can't be reached
    // then.
    if (!Singleton<Application>::IsDestroyed())
        Application::Instance()->GetTaskManager()->RemoveTask(m_faceTask);
    KillNode(m_teamColorNode);
    KillNode(m_faceNode);
    // The main node isn't killed at once like its children but given a limited lifetime.
    m_node->SetLifetime(kLingerTime);
}

void VisualPet::ResetSerials()
{
    lastPetSerial = 0;
}

// The order matters: the owner is settled before a decision relies on it, and Step comes last so
// that a way chosen now can start in the same call. An idle action started in between delays that
// walk, since Step waits until the action is over.
void VisualPet::Update()
{
    const int64_t now = PetGameNow();
    FindOwner();
    DecideMovement(now);
    if (GetPose().animation == UnitFaceManager::kStanding && now > idleTime + kIdlePause && std::rand() % 3 == 0) {
        idleTime = now;
        const int32_t direction = GetPose().direction;
        SetPose({ direction, PetFaceManager::kFirstAction + std::rand() % 3 });
    }
    Step(now);
}

void VisualPet::FindOwner()
{
    // A failed search makes SetOwnerUnit clear m_lookingForOwner, so later calls return here until
    // a unit is set again.
    if (!m_lookingForOwner || (m_ownerUnit && m_ownerUnit->IsStanding()))
        return;
    GameUnitManager::UnitList units;
    if (const IntrusivePtr<GameUnitManager>& manager = BattleController::Instance()->unitManager)
        manager->GetPlayerUnits(m_ownerId, units);
    SetOwnerUnit(units.empty() ? nullptr : units.front());
    if (m_ownerUnit)
        return;
    // Gone for good: a walk under way would bring it back.
    way.clear();
    SetCell(CellPoint(-1, -1), -1);
}

// Decides only while the pet stands with no cells queued and the pause since the last move is
// over. The cases are tried in order: stroll near a master who is too far away, or at random after
// a long rest; appear beside a placed master; leave after one who is no longer placed.
void VisualPet::DecideMovement(int64_t now)
{
    const VisualUnit* master = m_ownerUnit ? dynamic_cast<const VisualUnit*>(m_ownerUnit->visual.Get()) : nullptr;
    if (!master || !way.empty() || now <= moveStart + kDecisionPause
        || GetPose().animation != UnitFaceManager::kStanding)
        return;
    const bool farFromMaster
        = IsPlaced() && master->IsPlaced() && (master->GetCell() - m_cell).Length() >= kFollowDistance;
    if (farFromMaster || (now > moveStart + kRestlessTime && std::rand() % 3 == 0)) {
        const std::vector<CellPoint> path = FindPathNear(master->GetCell(), kNearRadius);
        way.insert(way.end(), path.begin(), path.end());
        // Set even when no path was found, so a failed search isn't repeated until the pause has
        // passed again.
        moveStart = now;
        return;
    }
    if (!IsPlaced() && master->IsPlaced()) {
        SetCell(BattleController::Instance()->FindNearestFreeCell(master->GetCell()), -1);
        // Overrides the time SetCell has just stored, so the pause doesn't hold back the next
        // decision.
        moveStart = 0;
        return;
    }
    if (IsPlaced() && !master->IsPlaced())
        LeaveAfterMaster(master->lastValidCell);
}

// Gets the pet out of sight. On a cell that isn't seen it vanishes at once; otherwise it leaves by
// a free, unseen neighbouring cell. If there is none, or a matrix is missing, it walks to a free
// cell near the master's last one.
void VisualPet::LeaveAfterMaster(const CellPoint& masterCell)
{
    BattleController* battle = BattleController::Instance();
    if (battle->visibility && battle->passability) {
        const Matrix<int32_t>& seen = *battle->visibility;
        const Matrix<int32_t>& blocked = *battle->passability;
        const auto hiddenAndFree = [&](const CellPoint& cell) {
            // The bounds tests come first, because a neighbour of a cell on the map's edge can lie
            // outside the matrices.
            return seen.IsInsidePoint(cell) && blocked.IsInsidePoint(cell) && seen.AtPoint(cell) == 0
                && blocked.AtPoint(cell) == 0;
        };
        if (!seen.IsInsidePoint(m_cell) || seen.AtPoint(m_cell) == 0) {
            way = { CellPoint(-1, -1) };
        } else {
            for (int32_t dx = -1; dx <= 1 && way.empty(); ++dx) {
                for (int32_t dy = -1; dy <= 1; ++dy) {
                    const CellPoint cell = m_cell + CellPoint(dx, dy);
                    if (!hiddenAndFree(cell))
                        continue;
                    if (dx != 0 && dy != 0)
                        way.push_back(cell);
                    way.push_back(CellPoint(-1, -1));
                    // This ends the inner loop, and the outer one stops because way is no longer
                    // empty, so the first match wins.
                    break;
                }
            }
        }
    }
    if (way.empty())
        SetDestination(battle->FindNearestFreeCell(masterCell), true);
}

void VisualPet::Step(int64_t now)
{
    const int32_t animation = GetPose().animation;
    // A step counts as done after kStepTime, the same span that SetCell gives the position
    // keyframe, so the next cell isn't taken in mid-move.
    const bool walkDone = animation == UnitFaceManager::kWalking && now > stepTime + kStepTime;
    if (animation != UnitFaceManager::kStanding && !walkDone)
        return;
    if (way.empty()) {
        SetPose({ GetPose().direction, UnitFaceManager::kStanding });
        return;
    }
    const CellPoint next = way.front();
    const Map* map = PetBattleMap();
    // Only cells inside the map are tested. IsObstacle also reports cells outside as obstacles,
    // which would stop the pet from ever taking the off-map cell at the end of its way.
    if (map && map->IsInBounds(next) && BattleController::Instance()->visualMap->IsObstacle(next)) {
        way.clear();
        return;
    }
    way.pop_front();
    if (!(next == m_cell))
        SetCell(next, -1);
    stepTime = now;
}

// A direction of -1 means facing the way of the move. The same cell only turns the pet. Going off
// the map fades it out where it is, coming onto the map places it at once and fades it in, and
// moving between two map cells walks there over kStepTime.
void VisualPet::SetCell(const CellPoint& cell, int32_t direction)
{
    if (direction == -1)
        direction = CellOffsetToDirection(cell - m_cell);
    if (cell == m_cell) {
        SetPose({ direction, GetPose().animation });
        return;
    }
    const int64_t now = m_node->Now();
    if (cell.x < 0) {
        if (m_cell.x >= 0)
            SetFaded(true);
    } else {
        const Vector3 point = MapView::Instance()->CellToScreen(cell, false);
        const Vector3 target(point.x, point.y, -point.y);
        if (m_cell.x < 0) {
            m_node->SetPositionVec(target, true);
            SetFaded(false);
            SetPose({ direction, UnitFaceManager::kStanding });
        } else {
            SetPose({ direction, UnitFaceManager::kWalking });
            m_node->ClearKeyframes();
            auto step = MakeCounted<Keyframe>(now + kStepTime);
            step->SetPosition(target);
            m_node->AddKeyframe(step);
        }
    }
    // Stored only now because the branches above compare the new cell with the old one;
    // UpdateMarker needs the new one and so comes after.
    m_cell = cell;
    moveStart = now;
    UpdateMarker();
}

// Terrain in front of the pet turns see-through; a pet off the map takes its entry away.
void VisualPet::UpdateMarker() const
{
    Map* map = PetBattleMap();
    if (!map)
        return;
    if (map->IsInBounds(m_cell))
        map->SetMarker(m_cell, GetMarkerKey(), 0);
    else
        map->RemoveMarker(GetMarkerKey());
    BattleController::Instance()->visualMap->Refresh();
}

void VisualPet::SetPose(const FacePose& pose)
{
    // Entering the walking pose starts the step clock that Step measures against.
    if (pose.animation == UnitFaceManager::kWalking)
        stepTime = PetGameNow();
    m_faces->SetPose(pose.direction, pose.animation);
    m_faces->Update(true);
}

void VisualPet::SetFaded(bool faded)
{
    // Only the colour channel is cleared, so a position keyframe of a walk under way isn't lost.
    m_node->ClearChannel(KeyframeNode::kChannelColor);
    m_node->RefreshChannels();
    auto keyframe = MakeCounted<Keyframe>(m_node->Now() + kFadeTime);
    keyframe->SetColor(faded ? kFadedColor : kShownColor);
    m_node->AddKeyframe(keyframe);
}

void VisualPet::SetOwnerUnit(const IntrusivePtr<GameUnit>& unit)
{
    m_ownerUnit = unit;
    m_lookingForOwner = unit != nullptr;
}

// True when the pet is already there, with way untouched, or when a path was found. Without
// rebuildRoutes the path comes from the routes of an earlier call, which start at the cell the pet
// had then.
bool VisualPet::SetDestination(const CellPoint& target, bool rebuildRoutes)
{
    if (target == m_cell)
        return true;
    if (rebuildRoutes)
        RebuildRoutes();
    if (!m_routes)
        return false;
    const std::vector<CellPoint> path = m_routes->GetPath(target, true);
    way.assign(path.begin(), path.end());
    return !way.empty();
}

// Tries random cells around the target until one can be reached, and returns an empty path after
// kNearTries failures. A radius of 0 is refused, as the remainder by span would divide by zero.
std::vector<CellPoint> VisualPet::FindPathNear(const CellPoint& target, int16_t radius)
{
    RebuildRoutes();
    const Map* map = PetBattleMap();
    if (!m_routes || !map || radius <= 0)
        return {};
    const int32_t span = 2 * radius;
    for (int32_t tries = 0; tries < kNearTries; ++tries) {
        CellPoint cell;
        // With radius 2 the span is 4 and the remainder 0 to 3, so the offset from the target runs
        // from 2 down to -1.
        cell.y = static_cast<int16_t>(target.y + radius - std::rand() % span);
        cell.x = static_cast<int16_t>(target.x + radius - std::rand() % span);
        if (cell == target || !map->IsInBounds(cell))
            continue;
        std::vector<CellPoint> path = m_routes->GetPath(cell, true);
        if (!path.empty())
            return path;
    }
    return {};
}

void VisualPet::RebuildRoutes()
{
    const BattleController* battle = BattleController::Instance();
    if (!battle->passability)
        return;
    // Works on a copy, since the blocked cells written below must not reach the battle's own
    // passability matrix.
    auto costs = MakeCounted<Matrix<int32_t>>(*battle->passability);
    int32_t* cells = costs->Data();
    for (int32_t i = 0, count = costs->GetWidth() * costs->GetHeight(); i < count; ++i) {
        if (cells[i] != 0)
            cells[i] = RouteManager::kBlocked;
    }
    const auto block = [&costs](const CellPoint& cell) {
        // Skips pets that are off the map, whose cell (-1, -1) has no entry in the matrix.
        if (costs->IsInsidePoint(cell))
            costs->AtPoint(cell) = RouteManager::kBlocked;
    };
    if (battle->unitManager) {
        GameUnitManager::UnitList units;
        battle->unitManager->GetTeamUnits(0, units);
        for (const IntrusivePtr<GameUnit>& unit : units)
            block(unit->GetPosition());
    }
    if (battle->petManager) {
        for (const IntrusivePtr<VisualPet>& pet : battle->petManager->GetPets())
            block(pet->GetCell());
    }
    // The routes start at the pet's present cell, so they go stale once it moves.
    m_routes = MakeCounted<RouteManager>(costs, m_cell);
}

// Makes the pet step aside when the given cell is the one it stands on. If no path is found, the
// way it already had is kept.
void VisualPet::Flee(const CellPoint& cell)
{
    if (!(cell == m_cell))
        return;
    std::vector<CellPoint> path = FindPathNear(cell, kNearRadius);
    if (!path.empty())
        way.assign(path.begin(), path.end());
}
