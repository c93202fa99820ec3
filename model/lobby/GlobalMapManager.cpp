/*
 * Shows the global map through a fixed window and moves the party over it. The constructor has
 * GlobalMapStorage build the map node and its labels, then hangs the selector and the party on
 * that node, so scrolling moves them together. PlanRouteTo fills the route, and repeated calls of
 * Update walk the party along it, let the view glide after it, and renew stars and markers.
 * Positions are kept in cells and turned into pixels by CellToScreen. A separate task animates the
 * faces.
 */
#include "model/lobby/GlobalMapManager.h"

#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "core/task/TaskManager.h"
#include "core/task/Timer.h"
#include "gui/HintView.h"
#include "gui/NodeTemplateCache.h"
#include "gui/ScreenManager.h"
#include "media/Keyframe.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"
#include "model/world/LocationManager.h"

#include <algorithm>
#include <cmath>

int64_t GlobalMapManager::s_lastStars = 0;

namespace {

constexpr float kSelectorDepth = 10.0f;
constexpr float kPartyDepth = -100000.0f;
constexpr float kNearCell = 0.1f;
constexpr float kFollowMinSpeed = 0.5f;
constexpr float kFollowMaxSpeed = 120.0f;
constexpr float kFollowFactor = 1.5f;
constexpr float kTravelSpeed = 5.0f;
constexpr int32_t kArrivedDirection = 7;
constexpr int32_t kStanding = 0;
constexpr int32_t kWalking = 1;
constexpr int32_t kCursorDefault = 0;
constexpr int32_t kCursorEnter = 1;
constexpr int64_t kEnterBeforeStart = 3600;
constexpr int64_t kStarsBeforeStart = 600;
constexpr int64_t kStarsPeriod = 1500;
constexpr int64_t kMarkersPeriod = 60000;
constexpr float kStarSize = 64.0f;
constexpr int32_t kStarBlendMode = 1;
constexpr float kStarScale = 1.5f;
constexpr uint32_t kStarColor = 0x22FFFFFF;
constexpr int64_t kStarLifetime = 2000;
constexpr int64_t kStarShrinkAt = 800;
constexpr float kStarShrunkScale = 0.5f;
constexpr uint32_t kStarBrightColor = 0xFFFFFFFF;
constexpr int64_t kStarTurnAt = 1500;
constexpr float kStarTurn = 1.57f;
constexpr float kBlockpostMarkerScale = 0.7f;
constexpr float kFaceScale = 0.5f;
constexpr uint16_t kFaceOption = 0x8000;
// One of these flag bits is enough to lift the level range in RefreshMarkers.
constexpr uint16_t kPrivileged = 0x08 | 0x40 | 0x80;
const Vector3 kFaceOffsets[GlobalMapManager::kFaces] = {
    Vector3(-20.0f, 10.0f, -1.0f), Vector3(0.0f, -10.0f, 0.0f), Vector3(20.0f, 10.0f, -2.0f) };

// Seconds to the blockpost's next daily start by the server's clock.
int64_t SecondsToStart(const LocationArea& area)
{
    return area.blockpost ? area.blockpost->GetSecondsToTime(SessionState::Instance()->GetServerTime()) : 0;
}

// The depth of a node standing on a cell.
float StandingDepth(const Vector2& offset)
{
    // z falls as y grows, and x counts a hundredth to part nodes of one row: offset (100, 50)
    // gives -100000 - 50 - 1 = -100051.
    return kPartyDepth - offset.y - offset.x * 0.01f;
}

}

void GlobalMapManager::MapFaceUpdateTask::Execute()
{
    for (const IntrusivePtr<UnitFaceManager>& face : faces) {
        if (face)
            face->Update(true);
    }
}

void GlobalMapManager::MapFaceUpdateTask::SetPose(int32_t direction, int32_t animation)
{
    for (const IntrusivePtr<UnitFaceManager>& face : faces) {
        if (!face)
            continue;
        face->SetPose(direction, animation);
        face->Update(true);
    }
}

GlobalMapManager::GlobalMapManager(const IntrusivePtr<SceneNode>& parent, int32_t width, int32_t height)
{
    halfView = Vector2(static_cast<float>(width) / 2, static_cast<float>(height) / 2);
    halfViewCells = Vector2(halfView.x / halfTile.x, halfView.y / halfTile.y);
    // Half the larger side plus one, cut to a whole number: a half view of 10 by 8 half tiles
    // gives 10 * 0.5 + 1 = 6 extra cells around the map.
    margin = static_cast<int16_t>(std::max(halfViewCells.x, halfViewCells.y) * 0.5f + 1.0f);
    mapNode = MakeCounted<SceneNode>();
    mapNode->Attach(GlobalMapStorage::Instance()->BuildMapNode(margin, labels));
    // Each label gets an empty marker slot; RefreshMarkers walks these slots, so its labels.at(id)
    // finds every id.
    for (const auto& [id, label] : labels)
        markers[id] = nullptr;
    selectorNode = NodeTemplateCache::Instance()->Spawn(kSelectorPath, 0);
    // An empty node stands in, so later calls need no null test.
    if (!selectorNode)
        selectorNode = MakeCounted<SceneNode>();
    selectorNode->SetPosition(0.0f, 0.0f, kSelectorDepth);
    mapNode->Attach(selectorNode);
    partyNode = MakeCounted<SceneNode>();
    mapNode->Attach(partyNode);
    viewNode = MakeCounted<SceneNode>();
    if (parent)
        viewNode->SetLayer(parent->GetLayer(), false);
    viewNode->Attach(mapNode);
    // The window is centred on the node's own origin, which is why SetViewCentre can place the map
    // by the negated offset alone.
    viewNode->SetBounds(static_cast<int32_t>(-halfView.x), static_cast<int32_t>(-halfView.y),
        static_cast<int32_t>(halfView.x), static_cast<int32_t>(halfView.y));
    if (parent)
        parent->Attach(viewNode);
    faceTask = MakeCounted<MapFaceUpdateTask>();
    Application::Instance()->GetTaskManager()->AddTask(faceTask, kUpdatePeriod);
    lastUpdate = GameNow();
}

GlobalMapManager::~GlobalMapManager()
{
    // At shutdown the application may be gone before this object, and Instance() must not be used
    // then.
    if (!Singleton<Application>::IsDestroyed())
        Application::Instance()->GetTaskManager()->RemoveTask(faceTask);
    if (HierarchyNode* parent = viewNode->GetParent())
        parent->Detach(viewNode, true);
}

Vector2 GlobalMapManager::CellToScreen(const Vector2& cell)
{
    return GlobalMapStorage::CellToScreen(cell.x, cell.y);
}

Vector2 GlobalMapManager::ScreenToCell(const Vector2& point) const
{
    const Vector3& origin = mapNode->GetPosition();
    // Undoes CellToScreen. With the map at the origin, cell (3, 5) lies at 9 half widths and 2
    // half heights, so a = 4.5 and b = 1, and the result (3.5, 5.5) truncates back to (3, 5).
    const float a = (point.x - origin.x) / (halfTile.x * 2);
    const float b = (point.y - origin.y) / (halfTile.y * 2);
    Vector2 cell(a - b, a + b);
    // Truncation then gives the cell left of or above the line, as for the positive side.
    if (cell.x < 0)
        cell.x -= 1.0f;
    // So -0.3 becomes -1.3 and truncates to -1; without the step it would count as cell 0 on the
    // map.
    if (cell.y < 0)
        cell.y -= 1.0f;
    return cell;
}

void GlobalMapManager::SetPartyPosition(const Vector2& cell)
{
    const GlobalMapStorage& storage = *GlobalMapStorage::Instance();
    party = Vector2(std::clamp(cell.x, 0.0f, static_cast<float>(storage.width)),
        std::clamp(cell.y, 0.0f, static_cast<float>(storage.height)));
    const Vector2 offset = CellToScreen(party);
    partyNode->SetPosition(offset.x, offset.y, StandingDepth(offset));
}

void GlobalMapManager::SetViewCentre(const Vector2& cell)
{
    const GlobalMapStorage& storage = *GlobalMapStorage::Instance();
    auto clampAxis = [](float value, float halfCells, int32_t extent) {
        // With halfCells 10, h is 5.5: on 40 cells the centre stays within 5.5 to 34.5, while a
        // map of 11 cells is too small to scroll and gets its middle, 11 / 2 = 5. The check also
        // keeps the lower bound below the upper one, as std::clamp requires.
        const float h = halfCells * 0.5f + 0.5f;
        if (2 * h < static_cast<float>(extent))
            return std::clamp(value, h, static_cast<float>(extent) - h);
        return static_cast<float>(extent / 2);
    };
    centre = Vector2(clampAxis(cell.x, halfViewCells.x, storage.width), clampAxis(cell.y, halfViewCells.y, storage.height));
    const Vector2 offset = CellToScreen(centre);
    mapNode->SetPosition(-offset.x, -offset.y, mapNode->GetPosition().z);
}

bool GlobalMapManager::IsCellInView(const Vector2& point) const
{
    const Vector3& at = viewNode->GetPosition();
    return std::fabs(point.x - at.x) < halfView.x && std::fabs(point.y - at.y) < halfView.y;
}

void GlobalMapManager::ShowSelectorAtParty(bool visible)
{
    const Vector2 offset = CellToScreen(party);
    // Works out as the party's StandingDepth plus kSelectorDepth, so the selector's z stays 10
    // above the party's.
    selectorNode->SetPosition(offset.x, offset.y, kSelectorDepth - (offset.x * 0.01f + (offset.y - kPartyDepth)));
    selectorNode->SetVisible(visible, true, true);
}

void GlobalMapManager::ArrangeUnitFaces(const Team& units, const TeamContainers& containers)
{
    const IntrusivePtr<Player>& player = SessionState::Instance()->GetOwnPlayer();
    const uint8_t faceOption = player && (player->flags & kFaceOption) ? 1 : 0;
    for (size_t i = 0; i < kFaces; ++i) {
        // Old faces go first, so a repeated call replaces them. The task's slot is cleared too, or
        // it would keep animating a face that is no longer shown.
        if (faceNodes[i]) {
            partyNode->Detach(faceNodes[i], true);
            faceNodes[i]->Kill(true);
        }
        faceNodes[i] = nullptr;
        faceTask->faces[i] = nullptr;
        if (!units[i])
            continue;
        auto node = MakeCounted<SceneNode>();
        node->SetPositionVec(kFaceOffsets[i], true);
        node->SetUniformScale(kFaceScale);
        auto face = MakeCounted<UnitFaceManager>(units[i]->face, faceOption);
        face->SetTargetNode(node);
        face->SetAppearance(BuildOutfitInfo(units[i]->equipSlots, containers[i]));
        face->Update(true);
        faceTask->faces[i] = face;
        faceNodes[i] = node;
        partyNode->Attach(node);
    }
}

bool GlobalMapManager::PlanRouteTo(CellPoint target)
{
    const CellPoint current(static_cast<int32_t>(party.x), static_cast<int32_t>(party.y));
    if (target == current)
        return false;
    const std::vector<CellPoint> found = GlobalMapStorage::Instance()->FindRoute(current, target);
    // A search without a result clears the old route as well, while the early return above leaves
    // it running.
    route.assign(found.begin(), found.end());
    // The party may stand between cells; keeping its own cell as the first goal would walk it
    // back, say from (3.6, 4) to (3, 4).
    if (!route.empty() && route.front() == current)
        route.pop_front();
    if (route.empty())
        return false;
    ShowSelectorAtParty(false);
    return true;
}

void GlobalMapManager::HoverCell(CellPoint cell)
{
    // Hint and cursor are worked out only when the mouse enters another cell; hovered starts at
    // INT32_MIN so that the first one counts.
    if (cell == hovered)
        return;
    hovered = cell;
    IntrusivePtr<GameMouse> mouse = ScreenManager::Instance()->GetGameMouse();
    if (!mouse)
        return;
    IntrusivePtr<LocationArea> area
        = GlobalMapStorage::Instance()->IsInside(cell) ? LocationManager::Instance()->FindAreaAt(cell) : nullptr;
    if (!area) {
        HintView::Show(*mouse, std::string());
        mouse->SetCursor(kCursorDefault);
        return;
    }
    const IntrusivePtr<Player>& player = SessionState::Instance()->GetOwnPlayer();
    if (!player)
        return;
    HintView::Show(*mouse, area->GetHint(*player));
    if (static_cast<uint16_t>(area->id) == player->locationId || !area->IsAccessibleFor(*player))
        return;
    if (!area->blockpost || SecondsToStart(*area) < kEnterBeforeStart)
        mouse->SetCursor(kCursorEnter);
}

void GlobalMapManager::Update()
{
    const int64_t now = GameNow();
    // lastUpdate stays unchanged here, so the skipped milliseconds are part of the next dt.
    if (now - lastUpdate < kUpdatePeriod)
        return;
    const float dt = static_cast<float>(now - lastUpdate) / 1000.0f;
    lastUpdate = now;
    Follow(dt);
    Travel(dt);
    AddStars(now);
    // Zero means not done yet, so the first pass sets the markers without waiting for the period.
    if (lastMarkers == 0 || now - lastMarkers > kMarkersPeriod) {
        lastMarkers = now;
        RefreshMarkers();
    }
}

void GlobalMapManager::Follow(float dt)
{
    if (!follow)
        return;
    const Vector2 toParty = party - centre;
    const float distance = toParty.Length();
    if (distance <= kNearCell)
        return;
    // Speed grows with the distance: 4 cells away and dt 0.02 give 4 * 1.5 * 0.02 = 0.12 cells.
    // Below half a cell the speed stops falling, and the outer min keeps the view from
    // overshooting the party.
    const float step
        = std::min(distance, std::clamp(distance, kFollowMinSpeed, kFollowMaxSpeed) * kFollowFactor * dt);
    SetViewCentre(centre + toParty * (step / distance));
}

void GlobalMapManager::Travel(float dt)
{
    while (!route.empty()) {
        const CellPoint next = route.front();
        const Vector2 target(static_cast<float>(next.x), static_cast<float>(next.y));
        const Vector2 way = target - party;
        const float distance = way.Length();
        // A goal this close is dropped and the next one tried in the same update; the test also
        // keeps the division below away from zero.
        if (distance < kNearCell) {
            route.pop_front();
            if (route.empty()) {
                SetPartyPosition(target);
                ShowSelectorAtParty(true);
                faceTask->SetPose(kArrivedDirection, kStanding);
            }
            continue;
        }
        SetPartyPosition(party + way * (std::min(distance, kTravelSpeed * dt) / distance));
        // Each step turns following back on, so a drag frees the view only until the party moves
        // again.
        follow = true;
        faceTask->SetPose(VectorToDirection(way), kWalking);
        return;
    }
}

void GlobalMapManager::AddStars(int64_t now)
{
    const IntrusivePtr<Player>& player = SessionState::Instance()->GetOwnPlayer();
    // s_lastStars is shared, so with several views the first to update takes the turn, and the
    // others add none in this period.
    if (!player || player->clanId == 0 || now - s_lastStars <= kStarsPeriod)
        return;
    s_lastStars = now;
    for (const auto& [id, area] : LocationManager::Instance()->GetAreas()) {
        if (!area->blockpost || area->requiredlevel_min > player->level || SecondsToStart(*area) >= kStarsBeforeStart)
            continue;
        auto star = MakeCounted<SceneNode>();
        star->SetTextureFile(kStarTexture);
        SpriteGeometry geometry = star->GetGeometry();
        geometry.Init(kStarSize, kStarSize, kStarSize, kStarSize);
        geometry.SetColor(kStarColor);
        star->SetGeometry(geometry);
        star->SetBlendMode(kStarBlendMode, false);
        star->SetUniformScale(kStarScale);
        star->SetLayer(mapNode->GetLayer(), false);
        const Vector2 offset = CellToScreen(Vector2(static_cast<float>(area->position.x), static_cast<float>(area->position.y)));
        star->SetPosition(offset.x, offset.y, StandingDepth(offset));
        mapNode->Attach(star);
        // Keyframe times lie on the star's own clock, hence Now(): changes at 800 and 1500, with a
        // lifetime of 2000.
        auto shrink = MakeCounted<Keyframe>(star->Now() + kStarShrinkAt);
        shrink->SetUniformScale(kStarShrunkScale);
        shrink->SetColor(kStarBrightColor);
        star->AddKeyframe(shrink);
        auto turn = MakeCounted<Keyframe>(star->Now() + kStarTurnAt);
        turn->SetRotation(kStarTurn);
        star->AddKeyframe(turn);
        star->SetLifetime(kStarLifetime);
    }
}

void GlobalMapManager::RefreshMarkers()
{
    const IntrusivePtr<Player>& player = SessionState::Instance()->GetOwnPlayer();
    const bool privileged = player && (player->flags & kPrivileged) != 0;
    for (auto& [id, marker] : markers) {
        // Each pass starts from no marker, so an area that is no longer open to the player loses
        // its marker by one of the exits below.
        if (marker)
            marker->Kill(true);
        marker = nullptr;
        IntrusivePtr<LocationArea> area = LocationManager::Instance()->GetArea(id);
        if (!player || !area || !area->IsAccessibleFor(*player))
            continue;
        if (area->blockpost && SecondsToStart(*area) > kEnterBeforeStart)
            continue;
        if (!privileged && (player->level < area->requiredlevel_min || player->level > area->requiredlevel_max))
            continue;
        marker = NodeTemplateCache::Instance()->Spawn(kMarkerPath, 0);
        if (!marker)
            continue;
        if (area->blockpost)
            marker->SetUniformScale(kBlockpostMarkerScale);
        labels.at(id)->Attach(marker);
    }
}
