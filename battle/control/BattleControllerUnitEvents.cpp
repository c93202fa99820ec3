/*
 * Applies battle events about units to the controller's state and shows them on the map. A handler
 * logs its arguments through Probe, then returns false if it can't use the event, for instance
 * when no living unit has the id. Otherwise it changes points, equipment or sight zones and adds
 * the nodes, sounds and hints that go with them. Optic zones gather in viewZones, from which
 * RebuildVisibility works out what is seen, and the area scan reads that visibility to choose the
 * cells it marks. Animations are colour keyframes at absolute times, so the clock is read before
 * they are added.
 */
#include "battle/control/BattleController.h"

#include "battle/control/BattleControllerLocal.h"
#include "battle/view/MapView.h"
#include "client/GameClient.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/TextBlock.h"
#include "media/Keyframe.h"
#include "rules/StuffKinds.h"
#include "sound/SoundRepository.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The optic's zone over the looked-at cell: it brightens, then fades out with its life.
constexpr const char* kOpticLookNode = "/-object/viewzone.xml";
constexpr int32_t kOpticLookLayer = 3;
constexpr int64_t kOpticLookLifetime = 2000;
constexpr int64_t kOpticLookBright = 200;
constexpr uint32_t kOpticLookBrightColour = 0x99FFFFFF;
constexpr uint32_t kOpticLookGoneColour = 0x00FFFFFF;

// The area scan: the frame, the sweep of red lines and the marks of the units found.
constexpr const char* kScanSound = "/sound/bonus3.ogg";
constexpr uint32_t kScanAreaColour = 0x552222FF;
constexpr uint32_t kScanFrameStartColour = 0x002222FF;
struct ScanFrameStep {
    int64_t at;
    uint32_t colour;
};
constexpr std::array<ScanFrameStep, 3> kScanFrameSteps { { { 300, 0x882222FF }, { 1500, 0x882222FF },
    { 2000, 0x222222FF } } };
// The alpha byte is zero, so a line starts invisible and is already red when it fades in to the
// lit colour.
constexpr uint32_t kScanLineColour = 0xFF0000;
constexpr uint32_t kScanLineLitColour = 0xFFFF0000;
constexpr uint32_t kScanLineDimColour = 0x22FF0000;
constexpr float kScanLineDepth = -10.0f;
constexpr int64_t kScanLineStepMs = 100;
constexpr int64_t kScanLineDimAt = 2000;
constexpr int32_t kScanLayer = 3;
constexpr const char* kScanUnitMark = "/-object/status/mapmark-unit.xml";
constexpr const char* kScanCellHighlight = "/-object/status/highlight_area.xml";
constexpr int32_t kScanMarkLayer = 4;
constexpr float kScanMarkRise = 22.0f;

// The hints of a unit event, by its number; the empty ones show nothing.
constexpr std::array<const char*, 7> kUnitEventHints { "", "hint.action_door_open", "hint.action_door_closed",
    "hint.action_items_taken", "hint.action_item_exchange", "hint.action_inv_interract", "" };
constexpr const char* kSwitchWeaponHint = "hint.action_switch_weapon";
constexpr const char* kSwitchWeaponSound = "/sound/switchweapon.ogg";
constexpr int32_t kSwitchKeptMode = 5;
constexpr int32_t kUnitHintFont = 1;
constexpr uint32_t kUnitHintColour = 0xFFFFFFFF;
constexpr int32_t kUnitHintShadow = 0;
constexpr uint32_t kUnitHintShadowColour = 0xFF000000;

// The time is absolute, not an offset: callers add their own reading of the clock first.
void AddColourFrame(SceneNode& node, int64_t time, uint32_t colour)
{
    auto frame = MakeCounted<Keyframe>(time);
    frame->SetColor(colour);
    node.AddKeyframe(frame);
}

// The hint text fading in and out above the cell; false for a key without text.
bool FadeUnitHint(const char* key, const CellPoint& cell)
{
    auto label = MakeCounted<SceneNode>();
    if (!BuildTextBlock(
            LanguageResources::Instance()->GetText(key), label, kUnitHintFont, kUnitHintColour, kUnitHintShadow,
            kUnitHintShadowColour))
        return false;
    MapView::Instance()->AnimateFadingLabel(label, 0, cell);
    return true;
}

// A scan square reaching past the map's far edge is cut there: what lies on the map stays the same, and a size
// of up to 32767 from the server draws no more lines than the map has cells across.
int32_t ClampScanSize(const CellPoint& cell, int32_t size, const CellPoint& mapSize)
{
    // The larger of the two distances counts, because the square keeps equal sides. On a 40 by 40
    // map, cell (30, 10) has 10 cells left along x and 30 along y, so a size of 32767 becomes 30.
    const int32_t farEdge = std::max(mapSize.x - cell.x, mapSize.y - cell.y);
    // The lower bound of 1 holds even for a cell beyond the far edge; OnMapMarks divides by twice
    // this size.
    return std::max(1, std::min(size, farEdge));
}

} // namespace

bool BattleController::OnViewZoneUpdate(int64_t unitId, const CellPoint& cell, int16_t protoId)
{
    Probe("OnViewZoneUpdate", { unitId, cell.x, cell.y, protoId });
    const IntrusivePtr<GameUnit> unit = FindLivingUnit(unitId);
    // A temporary item that only serves to look up the prototype and the action-point cost. The
    // cast to unsigned keeps ids above 32767, which arrive as negative numbers.
    auto optic = MakeCounted<StuffOptic>();
    optic->SetPrototype(static_cast<uint16_t>(protoId));
    // Null when the id doesn't belong to an optic, and the event is then dropped before the view
    // scrolls.
    const auto* proto = dynamic_cast<const OpticProto*>(optic->GetPrototype().Get());
    if (!unit || !proto)
        return false;
    MapView* view = MapView::Instance();
    const Vector3 point = view->CellToScreen(cell, false);
    view->ScrollTo(Vector2(-point.x, -point.y), true);

    const float radius = proto->GetViewRadius(&unit->bonus);
    if (IntrusivePtr<SceneNode> zone = NodeTemplateCache::Instance()->Spawn(kOpticLookNode, GameNow())) {
        zone->SetTimer(Application::Instance()->GetGameTimer(), true, true);
        zone->SetLayer(kOpticLookLayer, true);
        zone->SetAlpha(0);
        zone->SetLifetime(kOpticLookLifetime);
        // A circle of r cells covers r * sqrt(2) cell widths across the slanted grid, since its
        // widest screen extent runs along the cells' diagonal. A radius of 3 thus scales the node
        // to about 4.24 cells in both directions.
        zone->SetScaleVec(Vector2(MapView::kCellHalfWidth * 2, MapView::kCellHalfHeight * 2)
                * (radius * std::numbers::sqrt2_v<float>),
            true);
        zone->SetPosition(point.x, point.y, battle_controller::kZoneDepth);
        // Taken from the node after its timer is set, so that the two keyframes are on the node's
        // own clock.
        const int64_t now = zone->Now();
        AddColourFrame(*zone, now + kOpticLookBright, kOpticLookBrightColour);
        AddColourFrame(*zone, now + kOpticLookLifetime, kOpticLookGoneColour);
        if (const IntrusivePtr<SceneNode>& root = view->GetRoot())
            root->Attach(zone);
    }
    // A spectator gets the animation only; no points are spent and the sight zones stay as they
    // are.
    if (spectator)
        return true;
    if (IsOwnUnit(unitId)) {
        // A negative cost is raised to 0 first, as the unsigned cast would turn -1 into 65535
        // points.
        unit->SpendActionPoints(static_cast<uint16_t>(std::max<int16_t>(optic->GetApCost(&unit->bonus), 0)), false);
        if (unitId == selectedUnitId && gameScreen)
            gameScreen->RefreshUnitPanel(unit);
    }
    // The radius is rounded to the nearest whole cell, with halves going up: 3.4 gives 3 and 3.5
    // gives 4.
    viewZones.push_back(ViewZone { unit->GetPosition(), cell, static_cast<int16_t>(std::floor(radius + 0.5f)) });
    viewZoneShown = true;
    // Must follow the push, and must pass false: true would clear viewZones and lose the zone just
    // added.
    RebuildVisibility(false);
    return true;
}

bool BattleController::OnMapMarks(
    int64_t id, const CellPoint& centre, uint16_t value, const std::vector<CellPoint>& cells)
{
    std::vector<int64_t> arguments { id, centre.x, centre.y, value, static_cast<int64_t>(cells.size()) };
    for (const CellPoint& cell : cells) {
        arguments.push_back(cell.x);
        arguments.push_back(cell.y);
    }
    Probe("OnMapMarks", arguments);
    KillNode(viewZoneNode);
    // Read as signed, so 0 and values from 32768 up stop here. The earlier scan's node has been
    // killed by then, which makes such an event a way to clear the scan.
    if (static_cast<int16_t>(value) < 1)
        return false;
    MapView* view = MapView::Instance();
    const IntrusivePtr<Map> map = visualMap ? visualMap->GetMap() : nullptr;
    const CellPoint mapSize = map ? CellPoint(map->width, map->height) : CellPoint(view->GetWidth(), view->GetHeight());
    const int32_t size = ClampScanSize(centre, value, mapSize);
    PlaySound(kScanSound);

    // The corners at the cells' left vertices, in floats: the far ones may lie beyond the 16-bit cells.
    const Vector3 origin = view->CellToScreen(CellPoint(0, 0), false);
    const Vector3 alongX = view->CellToScreen(CellPoint(1, 0), false) - origin;
    const Vector3 alongY = view->CellToScreen(CellPoint(0, 1), false) - origin;
    // The square starts at the given cell and grows towards higher x and y, so c0 is its corner
    // with the lowest coordinates, c1 the far end along x and c3 the far end along y.
    const Vector3 c0 = view->CellToScreen(centre, false) - Vector3(MapView::kCellHalfWidth, 0, 0);
    const Vector3 c1 = c0 + alongX * static_cast<float>(size);
    const Vector3 c3 = c0 + alongY * static_cast<float>(size);

    const int64_t now = GameNow();
    auto scan = MakeCounted<SceneNode>();
    scan->SetTimer(Application::Instance()->GetGameTimer(), true, true);
    // ShowCellArea is used for its outline. The animated frame is a clone of that node, because
    // the original is kept as zoneNode and killed at the end of this method.
    if (IntrusivePtr<SceneNode> area = ShowCellArea(centre, CellPoint(size, size), kScanAreaColour)) {
        auto frame = DynamicPtrCast<SceneNode>(area->Clone(false));
        if (frame) {
            frame->SetTimer(Application::Instance()->GetGameTimer(), true, true);
            frame->SetColor(kScanFrameStartColour);
            for (const ScanFrameStep& step : kScanFrameSteps)
                AddColourFrame(*frame, now + step.at, step.colour);
            scan->Attach(frame);
        }
    }

    const int32_t steps = 2 * size;
    // Half a cell along the map's x axis. Mirroring its vertical part gives half a cell along the
    // y axis, as the two axes slope against each other on the screen.
    const Vector3 s = (c1 - c0) * (1.0f / static_cast<float>(steps));
    const Vector3 t(s.x, -s.y, 0);
    const Vector3 depth(0, 0, kScanLineDepth);
    NodeTemplateCache* nodes = NodeTemplateCache::Instance();
    const auto addLine = [&](const Vector3& from, const Vector3& to, int32_t i) {
        IntrusivePtr<SceneNode> line = nodes->CreateLine(from + depth, to + depth, kScanLineColour);
        line->SetTimer(Application::Instance()->GetGameTimer(), true, true);
        AddColourFrame(*line, now + (steps - i) * kScanLineStepMs, kScanLineLitColour);
        AddColourFrame(*line, now + kScanLineDimAt, kScanLineDimColour);
        scan->Attach(line);
    };
    // Line i lies i / 2 cells from the sides through c0; lines off the map are left out.
    for (int32_t i = 0; i <= steps; ++i) {
        const float step = static_cast<float>(i);
        if (2 * centre.x + i >= 0 && 2 * centre.x + i <= 2 * mapSize.x)
            addLine(c0 + s * step, c3 + s * step, i);
        if (2 * centre.y + i >= 0 && 2 * centre.y + i <= 2 * mapSize.y)
            addLine(c0 + t * step, c1 + t * step, i);
    }
    scan->SetLayer(kScanLayer, true);

    const IntrusivePtr<PlayerItem> scanner = turnManager ? turnManager->FindPlayer(id) : nullptr;
    // Only the scanning player's team and spectators get the unit marks; the others see just the
    // frame and the sweep.
    const bool ownSide = (scanner && static_cast<int8_t>(scanner->team) == ownTeam) || spectator;
    if (visibility && map && ownSide) {
        std::vector<bool> marked(static_cast<size_t>(map->width) * static_cast<size_t>(map->height));
        for (const CellPoint& cell : cells) {
            // Cells already in sight are skipped, so marks appear only where the fog hides the
            // unit. The bounds test comes first and also keeps negative coordinates out of the
            // slot below.
            if (!map->IsInBounds(cell) || !visibility->IsInsidePoint(cell) || visibility->AtPoint(cell) != 0)
                continue;
            const size_t slot = static_cast<size_t>(cell.x) + static_cast<size_t>(cell.y) * map->width;
            // A cell listed twice gets one mark and one highlight.
            if (slot >= marked.size() || marked[slot])
                continue;
            marked[slot] = true;
            map->SetMarker(cell, 0, 0);
            const Vector3 p = view->CellToScreen(cell, false);
            // The third component is depth, so the rise moves a mark in drawing order and not up
            // the screen: at p.y = 100 the depth is -122.
            const Vector3 v(p.x, p.y, -p.y - kScanMarkRise);
            if (IntrusivePtr<SceneNode> mark = nodes->Spawn(kScanUnitMark, now)) {
                // Added to the position from the template, so the mark keeps its own offset. The
                // highlight below is placed at the point itself.
                mark->SetPositionVec(mark->GetPosition() + v, true);
                mark->SetLayer(kScanMarkLayer, true);
                scan->Attach(mark);
            }
            if (IntrusivePtr<SceneNode> highlight = nodes->Spawn(kScanCellHighlight, now)) {
                highlight->SetPositionVec(v, true);
                highlight->SetLayer(kScanLayer, true);
                scan->Attach(highlight);
            }
        }
    }
    scan->SetTimer(Application::Instance()->GetGameTimer(), true, true);
    if (const IntrusivePtr<SceneNode>& root = view->GetRoot())
        root->Attach(scan);
    // Kept so that the next scan, or a rebuild from scratch, can remove this one.
    viewZoneNode = scan;
    const Vector3 point = view->CellToScreen(centre, false);
    view->ScrollTo(Vector2(-point.x, -point.y), true);
    KillNode(zoneNode);
    HoldReplay(kMapMarksHoldMs);
    return true;
}

bool BattleController::OnUnitEvent(int64_t unitId, uint8_t mainPoints, uint8_t bonusPoints, int8_t event)
{
    Probe("OnUnitEvent", { unitId, mainPoints, bonusPoints, event });
    const IntrusivePtr<GameUnit> unit = FindLivingUnit(unitId);
    if (!unit)
        return false;
    // The event carries the new totals, so they replace the old points instead of being
    // subtracted. They are written before the panel refresh, which would otherwise show old
    // values.
    unit->status.moveAp = static_cast<int8_t>(bonusPoints);
    unit->status.commonAp = static_cast<int8_t>(mainPoints);
    // Numbers beyond the table show nothing.
    const char* key = event >= 0 && static_cast<size_t>(event) < kUnitEventHints.size()
        ? kUnitEventHints[static_cast<size_t>(event)]
        : "";
    // The hint and the replay pause come only in the own turn and only for numbers 1 to 5; the
    // points above are taken over in any case.
    if (*key != '\0' && IsOwnTurn()) {
        Probe((std::string("UnitHint ") + key).c_str(), { unit->GetPosition().x, unit->GetPosition().y });
        FadeUnitHint(key, unit->GetPosition());
        HoldReplay(kUnitEventHoldMs);
    }
    if (unitId == selectedUnitId && gameScreen)
        gameScreen->RefreshUnitPanel(unit);
    ShowExchangeButton(false);
    return true;
}

bool BattleController::OnWeaponSwitched(int64_t unitId)
{
    Probe("OnWeaponSwitched", { unitId });
    const IntrusivePtr<GameUnit> unit = FindLivingUnit(unitId);
    if (!unit)
        return false;
    // Only the first switch costs points. The flag belongs to the controller, not the unit, and
    // stays set here, so further switches are free until it is cleared. The cost must be read
    // before the flag is set.
    const uint16_t cost = m_weaponSwitchPaid ? 0 : unit->GetActionCost(GameUnit::kActionSwitchWeapon);
    m_weaponSwitchPaid = true;
    unit->SpendActionPoints(cost, false);
    if (unit->unit)
        std::swap(unit->unit->equipSlots[Unit::kSlotFirstWeapon], unit->unit->equipSlots[Unit::kSlotSecondWeapon]);
    // Read after the swap, so this is the weapon now in hand. With an empty slot the action item
    // becomes 0.
    const IntrusivePtr<Stuff> weapon = unit->GetWeapon(Unit::kSlotFirstWeapon);
    actionItemId = weapon ? weapon->protoId : uint16_t { 0 };
    PlaySound(kSwitchWeaponSound);
    // A free switch plays the sound but shows no hint.
    if (IsOwnTurn() && cost != 0) {
        Probe((std::string("UnitHint ") + kSwitchWeaponHint).c_str(),
            { unit->GetPosition().x, unit->GetPosition().y });
        FadeUnitHint(kSwitchWeaponHint, unit->GetPosition());
    }
    if (gameScreen)
        gameScreen->RefreshUnitPanel(unit);
    RefreshItemScreen();
    // Other modes are dropped, since they were chosen with the previous weapon in hand.
    if (actionMode != kSwitchKeptMode)
        SetActionMode(kModeNone, 0);
    return true;
}
