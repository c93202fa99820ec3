/*
 * Runs the area map of the lobby's location page. BuildAreaMap lays out the frame, creates the map
 * and centres it on the player's area. After that ProcessAreaMapInput turns the shared pointer
 * state into map coordinates and lets the helpers drag, hover or click. A click is judged by
 * JudgeAreaClick, which only decides; ClickAreaMap then sends the request or queues the refusal.
 * The pointer state must have been read for the frame before the input is processed, since drags
 * and clicks rest on the difference between two reads.
 */
#include "screens/lobby/location/LocationAreaMap.h"

#include "client/GameClient.h"
#include "client/messages/LobbyRequests.h"
#include "gui/NodeTemplateCache.h"
#include "gui/PanelFrame.h"
#include "media/SceneGraph.h"
#include "media/input/InputManager.h"
#include "media/input/Mouse.h"
#include "model/lobby/MSGData.h"
#include "model/lobby/MessageQueue.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"
#include "model/world/LocationArea.h"
#include "model/world/LocationManager.h"
#include "screens/commerce/MapScreen.h"
#include "screens/lobby/location/LocationScreen.h"

namespace {

constexpr const char* kAreaFramePath = "/-gui/component/frametemplate3.xml";
constexpr float kViewSideMargin = 200.0f;
constexpr float kViewHeightShare = 0.5f;
// The frame keeps two pixels off the view, except on the right.
constexpr float kFrameMargin = 2.0f;
constexpr float kFrameExtraWidth = -2.0f;
constexpr float kFrameExtraHeight = -3.0f;
constexpr float kFrameDepth = -2000000.0f;
constexpr float kInfoButtonX = 16.0f;
constexpr float kInfoButtonY = 69.0f;
constexpr float kInfoButtonDepth = -200000.0f;
constexpr int32_t kCursorDefault = 0;
constexpr int32_t kCursorDrag = 2;

// The cell under a point of the map's parent, each coordinate cut to 16 bits.
CellPoint CellUnder(const GlobalMapManager& map, const Vector2& point)
{
    const Vector2 cell = map.ScreenToCell(point);
    return CellPoint(static_cast<int16_t>(static_cast<int32_t>(cell.x)),
        static_cast<int16_t>(static_cast<int32_t>(cell.y)));
}

// Disarms the click, so that letting the button go after a drag does not enter an area. The
// pointer's move is turned into cells and taken off the view centre, so the map goes along with
// the pointer. A move of one cell width to the right gives a = 1 and b = 0 and shifts the centre
// by (-1, -1); one cell height down gives a = 0 and b = 1 and shifts it by (1, -1).
void DragAreaMap(GlobalMapManager& map, LocationScreen& screen, LocationPointerState& pointer)
{
    screen.SetCursor(kCursorDrag);
    pointer.mapClickArmed = false;
    const float a = static_cast<float>(pointer.GetDeltaX()) / static_cast<float>(GlobalMapManager::kCellWidth);
    const float b = static_cast<float>(pointer.GetDeltaY()) / static_cast<float>(GlobalMapManager::kCellHeight);
    // The map is isometric: a move across the screen runs along both cell axes.
    const Vector2 centre = map.GetCentre();
    map.SetFollow(false);
    map.SetViewCentre(Vector2(centre.x - (a - b), centre.y - (a + b)));
}

void ClickAreaMap(const GlobalMapManager& map, const Vector2& point)
{
    const IntrusivePtr<Player>& player = GameClient::Instance()->ownPlayer;
    if (!player)
        return;
    // The area may be null where the cell has none. JudgeAreaClick answers kNothing for that, so
    // the id below is read only from an area that exists.
    IntrusivePtr<LocationArea> area = LocationManager::Instance()->FindAreaAt(CellUnder(map, point));
    switch (JudgeAreaClick(area.Get(), *player, SessionState::Instance()->GetServerTime())) {
    case AreaClick::kEnter:
        SendEnterLocation(static_cast<uint16_t>(area->id));
        break;
    case AreaClick::kLevelRefused:
        MessageQueue::Instance()->Push(MakeCounted<MSGData>("", "$sd", "$msg.cant_enter_location"));
        break;
    case AreaClick::kBlockpostClosed:
        MessageQueue::Instance()->Push(MakeCounted<MSGData>("", "$sd", "$blockpost.entererror"));
        break;
    case AreaClick::kNothing:
        break;
    }
}

// The mouse over the view: a drag moves it, a click without drag enters the area, a move hovers.
void DriveAreaMap(LocationScreen& screen, GlobalMapManager& map, const Vector2& point)
{
    LocationPointerState& pointer = LocationScreen::Pointer;
    if (!map.IsCellInView(point))
        return;
    if (pointer.leftDown) {
        if (pointer.HasMoved())
            DragAreaMap(map, screen, pointer);
    } else if (pointer.released) {
        // Both tests are needed: the first refuses a move in the release frame itself, the second
        // a drag that had already come to rest.
        if (!pointer.HasMoved() && pointer.mapClickArmed)
            ClickAreaMap(map, point);
    } else if (pointer.HasMoved()) {
        map.HoverCell(CellUnder(map, point));
    }
    // Comes after the click has been judged. Arming earlier would make the end of a drag count as
    // a click.
    if (pointer.released) {
        pointer.mapClickArmed = true;
        screen.SetCursor(kCursorDefault);
    }
}

}

// Keeps the old position before taking the new one, as the deltas depend on it. Without a mouse
// the position stays, so there is no movement, and a button that was held counts as released. On a
// screen 1000 wide, a mouse at 600 gives x = 100.
void LocationPointerState::Read()
{
    IntrusivePtr<Mouse> mouse = InputManager::Instance()->GetMouse();
    previousX = x;
    previousY = y;
    if (mouse) {
        x = static_cast<int16_t>(mouse->GetX() - static_cast<int32_t>(ScreenWidth) / 2);
        y = static_cast<int16_t>(mouse->GetY() - static_cast<int32_t>(ScreenHeight) / 2);
    }
    leftDown = mouse && mouse->IsLeftDown();
    // Must be worked out before leftWasDown is overwritten; the flag is then true for a single
    // read per release.
    released = leftWasDown && !leftDown;
    leftWasDown = leftDown;
}

// The order of the tests is the rule: own or inaccessible areas are ruled out even for staff,
// while staff skip both the level and the blockpost test. Both level limits are inclusive, and so
// is the entry time of a blockpost.
AreaClick JudgeAreaClick(const LocationArea* area, const Player& player, int64_t serverTime)
{
    if (!area || static_cast<uint16_t>(area->id) == player.locationId || !area->IsAccessibleFor(player))
        return AreaClick::kNothing;
    if ((player.flags & Player::kFlagsStaff) != 0)
        return AreaClick::kEnter;
    if (player.level > area->requiredlevel_max || player.level < area->requiredlevel_min)
        return AreaClick::kLevelRefused;
    if (!area->blockpost)
        return AreaClick::kEnter;
    if (area->blockpost->GetSecondsToTime(serverTime) <= MapScreen::kEntrySeconds)
        return AreaClick::kEnter;
    return AreaClick::kBlockpostClosed;
}

void LocationScreen::BuildAreaMap()
{
    IntrusivePtr<SceneNode> root = m_areaRoot ? m_areaRoot->GetNode() : nullptr;
    if (!root)
        return;
    const float width = ScreenWidth - kViewSideMargin;
    const float height = kViewHeightShare * ScreenHeight;
    auto frame = MakeCounted<SceneNode>();
    // On a screen of 1000 by 600 the view is 800 by 300, and the frame runs from -402 to 400
    // across and from -152 to 152 down.
    BuildPanelFrame(NodeTemplateCache::Instance()->Spawn(kAreaFramePath, 0), 0, kFrameExtraWidth, kFrameExtraHeight,
        *frame, -(width / 2 + kFrameMargin), -(height / 2 + kFrameMargin), width / 2, height / 2 + kFrameMargin);
    frame->SetLayer(root->GetLayer(), true);
    frame->SetPosition(0, 0, kFrameDepth);
    root->Attach(frame);
    if (IntrusivePtr<GUIComponent> info = GetComponent("mapinfobtn"))
        info->SetPosition(kInfoButtonX - width / 2, kInfoButtonY - height / 2, kInfoButtonDepth);

    areaMap = MakeCounted<GlobalMapManager>(root, static_cast<int32_t>(width), static_cast<int32_t>(height));
    GameClient* client = GameClient::Instance();
    const Player* player = client->ownPlayer.Get();
    client->currentArea
        = player ? LocationManager::Instance()->GetArea(static_cast<int16_t>(player->locationId)) : nullptr;
    // Done before the area is checked, so the unit faces are arranged even when the player has no
    // known area.
    areaMap->ArrangeUnitFaces(client->units, client->unitContainers);
    if (!client->currentArea)
        return;
    const CellPoint& position = client->currentArea->position;
    const Vector2 cell(static_cast<float>(position.x), static_cast<float>(position.y));
    areaMap->SetViewCentre(cell);
    areaMap->SetPartyPosition(cell);
    areaMap->ShowSelectorAtParty(true);
}

void LocationScreen::ProcessAreaMapInput()
{
    if (Shared.currentPage != kPageLocation || !areaMap)
        return;
    // A reference of its own keeps the map alive until Update returns, even if areaMap is replaced
    // while the input is handled.
    IntrusivePtr<GlobalMapManager> map = areaMap;
    // A pause stops only the mouse handling; the map is still updated below.
    if (!GameClient::Instance()->IsActionPaused() && m_areaRoot) {
        const Vector3 rootAt = m_areaRoot->GetWorldPosition();
        // The pointer is relative to the screen centre, so taking off the root's world position
        // gives a point in the space of the map's parent.
        DriveAreaMap(*this, *map, Vector2(static_cast<float>(Pointer.x) - rootAt.x, static_cast<float>(Pointer.y) - rootAt.y));
    }
    map->Update();
}
