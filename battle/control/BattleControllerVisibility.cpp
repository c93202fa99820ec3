/*
 * Works out what the own side sees and draws it, along with the danger zone and the small map
 * overlays for areas and action-point costs. RebuildVisibility is the centre: it builds the
 * visibility matrix from the map and viewZones, then paints the minimap, the fog overlay and the
 * unit dots from it. IsInDangerZone supplies both the fog's zone tint and the warnings of
 * OnDangerZone. FindNearestFreeCell reads the stored matrix, so it finds nothing while that is
 * unset. The nodes for area, cost label and hint are held as members and removed before a new one
 * is made.
 */
#include "battle/control/BattleController.h"

#include "battle/view/MapView.h"
#include "battle/view/VisualUnit.h"
#include "client/GameClient.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/TextBlock.h"
#include "media/DynamicTexture.h"
#include "media/SceneGraph.h"
#include "model/world/TeamColorTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// A cell's texel in the two fog drawings, by whether the own side sees it and whether it lies in the zone.
struct FogColours {
    uint32_t seen;
    uint32_t seenInZone;
    uint32_t hidden;
    uint32_t hiddenInZone;

    uint32_t For(bool visible, bool inZone) const
    {
        if (visible)
            return inZone ? seenInZone : seen;
        return inZone ? hiddenInZone : hidden;
    }
};

constexpr uint32_t kMinimapBackground = 0xFF999999;
constexpr FogColours kMinimapFog { kMinimapBackground, 0x44FF0000, 0x77000000, 0x88FF0000 };
// A seen cell outside the zone is fully transparent and leaves the map as it is; the other three
// tint it by their alpha.
constexpr FogColours kMapFog { 0x00000000, 0x33FF0000, 0x77000000, 0x66FF0000 };
// The map fog reaches this many texels past each side of the map; its frame fades in over eight rings from
// texel 10 on, so that the innermost ring lies on the cells.
constexpr int32_t kFogBorder = 17;
constexpr int32_t kFogFrameStart = 10;
constexpr int32_t kFogRings = 8;
constexpr uint32_t kFogOutside = 0xFF000000;
constexpr uint32_t kFogFirstRingAlpha = 238;
constexpr uint32_t kFogRingAlphaStep = 17;
constexpr uint32_t kOwnDot = 0xFF00FF00;
constexpr uint32_t kOtherDot = 0xFFFF0000;
constexpr uint32_t kUnknownTeamDot = 0xFFFFFFFF;
// Units on this ground kind are marked as safe.
constexpr int32_t kSafeGround = 6;
constexpr int32_t kSafeHighlight = 0;
constexpr int32_t kZoneHighlight = 1;
// The zone takes half of the hit points it would; each protection level lessens that by 5 %.
constexpr float kZoneLoss = 0.5f;
constexpr float kProtectionPerLevel = 0.05f;
constexpr float kZoneHintRise = -55.0f;
constexpr float kZoneHintDepth = -20.0f;
constexpr int32_t kZoneHintLayer = 6;
constexpr int32_t kMaxFreeCellRadius = 19;
constexpr float kCellAreaDepth = -2.0f;
constexpr int32_t kCellAreaLayer = 3;
// The action-point cost beside the cursor: font, colours, layer and offset from the point.
constexpr int32_t kApCostFont = 0;
constexpr uint32_t kApCostColour = 0xFFFFFFFF;
constexpr int32_t kApCostShadow = 0;
constexpr uint32_t kApCostShadowColour = 0xFF000000;
constexpr int32_t kApCostLayer = 7;
constexpr float kApCostOffsetX = 2.0f;
constexpr float kApCostOffsetY = -10.0f;
constexpr float kApCostDepth = -100.0f;

// The ring of the map fog's frame that the texel of a fog texture of that size lies in, as its colour: black
// outside the frame.
uint32_t FogFrameTexel(int32_t x, int32_t y, int32_t fogWidth, int32_t fogHeight)
{
    // The distance to the nearest side of the frame, negative outside it. For a 40 by 40 map the
    // fog is 74 texels wide: texel (12, 30) gives the smallest of 2, 20, 51 and 33, so ring 2.
    const int32_t depth = std::min({ x - kFogFrameStart, y - kFogFrameStart, fogWidth - 1 - kFogFrameStart - x,
        fogHeight - 1 - kFogFrameStart - y });
    if (depth < 0)
        return kFogOutside;
    const auto ring = static_cast<uint32_t>(std::min(depth, kFogRings - 1));
    // Black whose alpha falls by 17 per ring: ring 0 has 238, ring 2 has 204. Ring 7 would have
    // 119, which is 0x77, the alpha of a hidden cell, so the frame runs into hidden cells without
    // a visible edge.
    return (kFogFirstRingAlpha - kFogRingAlphaStep * ring) << 24;
}

// A texture of the map's size on a node of that size.
IntrusivePtr<SceneNode> MakePictureNode(const IntrusivePtr<DynamicTexture>& texture, int32_t width, int32_t height)
{
    auto node = MakeCounted<SceneNode>();
    SpriteGeometry geometry;
    geometry.Init(static_cast<float>(width), static_cast<float>(height), -1, -1);
    node->SetGeometry(geometry);
    node->SetDynamicTexture(texture);
    return node;
}

// Writes every texel once, row by row, with the colour the function gives it.
template<typename Colour>
IntrusivePtr<DynamicTexture> PaintTexture(int32_t width, int32_t height, Colour colour)
{
    auto texture = MakeCounted<DynamicTexture>(width, height);
    // On failure the texture is returned unpainted, not null, so callers can put it on a node
    // without a check.
    if (!texture->GetHandle() || !texture->BeginDraw(0, 0, width, height))
        return texture;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x)
            texture->SetPixel(DynamicTexture::kPixelReplace, x, y, colour(x, y));
    }
    texture->EndDraw();
    return texture;
}

} // namespace

void BattleController::RebuildVisibility(bool fromScratch)
{
    Probe("RebuildVisibility", { fromScratch });
    // From scratch forgets the optics' zones and the scan, even when there is no map to rebuild
    // from. Without it they stay and count towards the new visibility.
    if (fromScratch) {
        viewZones.clear();
        KillNode(viewZoneNode);
    }
    const IntrusivePtr<Map> map = visualMap ? visualMap->GetMap() : nullptr;
    // Leaves the previous visibility and pictures in place, and guards the sizes used below.
    if (!map || map->width <= 0 || map->height <= 0)
        return;
    visibility = map->BuildVisibility(viewZones);
    const int32_t w = map->width;
    const int32_t h = map->height;
    // The zone is asked once per cell and kept for both fog drawings.
    std::vector<uint8_t> inZone(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x)
            inZone[static_cast<size_t>(x + y * w)] = IsInDangerZone(CellPoint(x, y));
    }
    // The painting lambdas hold references to this matrix and to inZone. That works because
    // PaintTexture calls them before it returns and doesn't keep them.
    const Matrix<int32_t>& seen = *visibility;
    const auto cellColour = [&seen, &inZone, w](const FogColours& colours, int32_t x, int32_t y) {
        return colours.For(seen.At(x, y) != 0, inZone[static_cast<size_t>(x + y * w)] != 0);
    };

    minimapNode = MakePictureNode(
        PaintTexture(w, h, [&](int32_t x, int32_t y) { return cellColour(kMinimapFog, x, y); }), w, h);

    const int32_t fogW = w + 2 * kFogBorder;
    const int32_t fogH = h + 2 * kFogBorder;
    IntrusivePtr<DynamicTexture> fog = PaintTexture(fogW, fogH, [&](int32_t x, int32_t y) {
        // Texel 17 is cell 0, so the texels from 17 to w + 16 show cells and the rest belong to
        // the frame.
        const int32_t cx = x - kFogBorder;
        const int32_t cy = y - kFogBorder;
        if (cx >= 0 && cx < w && cy >= 0 && cy < h)
            return cellColour(kMapFog, cx, cy);
        return FogFrameTexel(x, y, fogW, fogH);
    });
    if (const IntrusivePtr<SceneNode>& overlay = MapView::Instance()->GetOverlay()) {
        const MapView* view = MapView::Instance();
        const int32_t near = -kFogBorder;
        // The bordered area runs from cell -17 to cell w + 16 along x, and likewise along y. Each
        // corner cell's point is pushed half a cell outwards to its outermost vertex, so that one
        // texel covers exactly one cell. Changing the border without these corners would shift the
        // fog against the map.
        const std::array<Vector3, 4> corners {
            view->CellToScreen(CellPoint(near, near), false) + Vector3(-MapView::kCellHalfWidth, 0, 0),
            view->CellToScreen(CellPoint(w + kFogBorder - 1, near), false) + Vector3(0, -MapView::kCellHalfHeight, 0),
            view->CellToScreen(CellPoint(w + kFogBorder - 1, h + kFogBorder - 1), false)
                + Vector3(MapView::kCellHalfWidth, 0, 0),
            view->CellToScreen(CellPoint(near, h + kFogBorder - 1), false) + Vector3(0, MapView::kCellHalfHeight, 0)
        };
        SpriteGeometry geometry;
        geometry.Init(static_cast<float>(fogW), static_cast<float>(fogH), -1, -1);
        for (size_t i = 0; i < corners.size(); ++i)
            geometry.vertexOffsets[i] = Vector2(corners[i].x, corners[i].y);
        overlay->SetGeometry(geometry);
        overlay->SetDynamicTexture(fog);
    }

    // Starts at zero, which is transparent, so only cells with a unit show a dot. If two units
    // share a cell, the later one in the list sets the colour.
    std::vector<uint32_t> dots(static_cast<size_t>(w) * static_cast<size_t>(h));
    if (unitManager) {
        for (const IntrusivePtr<GameUnit>& unit : unitManager->GetUnits()) {
            // The bounds test protects the index into dots; a unit off the map simply gets no dot.
            if (unit->IsInPlay() && map->IsInBounds(unit->cell))
                dots[static_cast<size_t>(unit->cell.x + unit->cell.y * w)] = GetDotColour(*unit);
        }
    }
    minimapUnitsNode = MakePictureNode(
        PaintTexture(w, h, [&dots, w](int32_t x, int32_t y) { return dots[static_cast<size_t>(x + y * w)]; }), w,
        h);
    // Set once both minimap nodes have been replaced, so whoever reacts to it finds a matching
    // pair.
    minimapChanged = true;
}

uint32_t BattleController::GetDotColour(const GameUnit& unit) const
{
    // A spectator has no own side, so dots take the team's colour, or the unit's own colour index
    // when soloTeams is set, with white as the fallback. Players see only green for their side and
    // red for the rest.
    if (spectator)
        return TeamColorOr(soloTeams ? unit.colourIndex : unit.team, kUnknownTeamDot);
    return unit.relation == GameUnit::kRelationOwn || unit.team == ownTeam ? kOwnDot : kOtherDot;
}

bool BattleController::IsCellFree(const CellPoint& cell) const
{
    const IntrusivePtr<Map> map = visualMap ? visualMap->GetMap() : nullptr;
    // A map can only have come from visualMap, so visualMap needs no null check of its own here.
    // Without a map, or outside it, no cell is free.
    return map && map->IsInBounds(cell) && !visualMap->IsObstacle(cell);
}

bool BattleController::IsInDangerZone(const CellPoint& cell) const
{
    const IntrusivePtr<Map> map = visualMap ? visualMap->GetMap() : nullptr;
    if (dangerZoneMargin == 0 || !map || !map->IsInBounds(cell))
        return false;
    // The zone closes in as a square with the map's longer side, and the map lies in its middle.
    // On a 40 by 30 map, y is shifted by 5: with a margin of 6, columns 0 to 5 and 34 to 39 are in
    // the zone, but only rows 0 and 29. With an odd difference the shift rounds down, so the low
    // edge is reached one step before the high one.
    const int32_t side = std::max(map->width, map->height);
    const int32_t x = cell.x + (side - map->width) / 2;
    const int32_t y = cell.y + (side - map->height) / 2;
    const int32_t margin = dangerZoneMargin;
    return x < margin || y < margin || x > side - margin - 1 || y > side - margin - 1;
}

CellPoint BattleController::GetMapSize() const
{
    const IntrusivePtr<Map> map = visualMap ? visualMap->GetMap() : nullptr;
    return map ? CellPoint(map->width, map->height) : CellPoint(0, 0);
}

// The share of hit points lost, from 0 to 0.5. Level 4 gives (1 - 0.2) * 0.5 = 0.4, and levels of
// 0 or below give the full 0.5.
float BattleController::GetZoneLoss(int8_t protection)
{
    if (protection <= 0)
        return kZoneLoss;
    // A level above 20 would turn the loss into a gain.
    return std::clamp((1.0f - kProtectionPerLevel * protection) * kZoneLoss, 0.0f, kZoneLoss);
}

void BattleController::OnDangerZone(const IntrusivePtr<GameUnit>& unit, bool force)
{
    if (!unit)
        return;
    Probe("OnDangerZone", { unit->unit ? unit->unit->unitId : 0, force });
    auto* figure = dynamic_cast<VisualUnit*>(unit->visual.Get());
    if (!figure)
        return;
    const IntrusivePtr<Map> map = visualMap ? visualMap->GetMap() : nullptr;
    const bool own = unit->relation == GameUnit::kRelationOwn;
    int32_t highlight = VisualUnit::kNoHighlight;
    // Safe ground wins over the zone and is marked for any unit. The zone itself is marked only
    // for own units.
    if (map && map->IsInBounds(unit->cell) && map->ground->AtPoint(unit->cell) == kSafeGround)
        highlight = kSafeHighlight;
    else if (own && IsInDangerZone(unit->cell))
        highlight = kZoneHighlight;
    figure->SetHighlight(highlight);
    if (!own)
        return;
    // An own unit that has left the zone, or stands on safe ground, loses its warning.
    if (highlight != kZoneHighlight) {
        KillNode(figure->hint);
        return;
    }
    // A warning already shown is kept as it is. Force rebuilds it, which is needed when the
    // percentage in its text has changed.
    if (figure->hint && !force)
        return;
    // Stays 0, the full loss, when clan features are off or the own participant isn't found.
    int8_t protection = 0;
    if (clanFeaturesEnabled) {
        if (const IntrusivePtr<PlayerItem> participant = FindOwnParticipant())
            protection = participant->clanFeatures.GetLevel(ClanFeatures::kEnclave);
    }
    // Rounded because the float product may fall just short of a whole number: level 2 means 45
    // percent, which truncation could show as 44.
    const auto percent = static_cast<int32_t>(std::lround(GetZoneLoss(protection) * 100.0f));
    const std::string text = FormatText(LanguageResources::Instance()->GetText("gamehint.dangerouszone"), { percent });
    KillNode(figure->hint);
    const MapView* view = MapView::Instance();
    if (!view->onHintCalloutRequested || !figure->GetNode())
        return;
    figure->hint = view->onHintCalloutRequested(text);
    if (!figure->hint)
        return;
    // The offset is relative to the figure, since the hint becomes a child of its node and moves
    // along with it.
    figure->hint->SetPosition(0, kZoneHintRise, kZoneHintDepth);
    figure->hint->SetLayer(kZoneHintLayer, true);
    figure->GetNode()->Attach(figure->hint);
}

// Searches square rings outwards from the cell, up to 19 cells away, and never tests the cell
// itself. A result must be seen, passable and without a pet, and must touch a hidden passable cell
// diagonally, so it lies at the edge of sight. Within a ring the lowest x wins, then the lowest y.
// The answer (-1, -1) means none was found or the data isn't there yet.
CellPoint BattleController::FindNearestFreeCell(const CellPoint& cell) const
{
    if (!visibility || !passability || !petManager)
        return CellPoint(-1, -1);
    const Matrix<int32_t>& seen = *visibility;
    const Matrix<int32_t>& blocked = *passability;
    const auto hiddenAndFree = [&](int32_t x, int32_t y) {
        // IsInside has to come before At, as neighbours of a border cell may lie off the matrix.
        return seen.IsInside(x, y) && seen.At(x, y) == 0 && blocked.IsInside(x, y) && blocked.At(x, y) == 0;
    };
    for (int32_t r = 1; r <= kMaxFreeCellRadius; ++r) {
        for (int32_t x = cell.x - r; x <= cell.x + r; ++x) {
            // Inside the ring's columns only its top and bottom cells belong to it.
            const bool edgeColumn = x == cell.x - r || x == cell.x + r;
            // For r = 2 around (10, 10), columns 8 and 12 are walked from y = 8 to 12, while
            // columns 9 to 11 jump from 8 straight to 12. That makes 16 cells, each visited once.
            const int32_t step = edgeColumn ? 1 : 2 * r;
            for (int32_t y = cell.y - r; y <= cell.y + r; y += step) {
                if (!seen.IsInside(x, y) || seen.At(x, y) == 0 || !blocked.IsInside(x, y) || blocked.At(x, y) != 0)
                    continue;
                if (petManager->FindAtCell(CellPoint(x, y)))
                    continue;
                if (hiddenAndFree(x - 1, y - 1) || hiddenAndFree(x + 1, y - 1) || hiddenAndFree(x - 1, y + 1)
                    || hiddenAndFree(x + 1, y + 1))
                    return CellPoint(x, y);
            }
        }
    }
    return CellPoint(-1, -1);
}

IntrusivePtr<SceneNode> BattleController::ShowCellArea(const CellPoint& corner, const CellPoint& size, uint32_t colour)
{
    // Runs before the size check, so a call with a zero size just removes the area shown so far.
    KillNode(zoneNode);
    if (size.x == 0 || size.y == 0)
        return nullptr;
    const MapView* view = MapView::Instance();
    // The far corners lie one cell past the area on purpose: corner (4, 4) with size (2, 3) gives
    // (4, 4), (6, 4), (6, 7) and (4, 7). The left vertices of these cells, taken below, are
    // exactly the corners of the area's outline.
    const std::array<CellPoint, 4> cells { corner, corner + CellPoint(size.x, 0), corner + size,
        corner + CellPoint(0, size.y) };
    auto node = MakeCounted<SceneNode>();
    SpriteGeometry geometry;
    geometry.Init(1, 1, 1, 1);
    geometry.SetColor(colour);
    for (size_t i = 0; i < cells.size(); ++i) {
        const Vector3 point = view->CellToScreen(cells[i], false);
        geometry.vertexOffsets[i] = Vector2(point.x - MapView::kCellHalfWidth, point.y);
    }
    node->SetGeometry(geometry);
    node->SetTimer(Application::Instance()->GetGameTimer(), true, true);
    node->SetPosition(0, 0, kCellAreaDepth);
    node->SetLayer(kCellAreaLayer, true);
    if (view->GetRoot())
        view->GetRoot()->Attach(node);
    // The caller shares this node with the controller, and the next call kills it. Whoever needs
    // the shape for longer has to clone it, as OnMapMarks does.
    zoneNode = node;
    return node;
}

IntrusivePtr<GameUnit> BattleController::ShowApCostLabel(
    const Vector2& position, int32_t mode, int32_t value, int32_t cost, bool relative)
{
    if (cost > 0)
        Probe("ShowApCostLabel", { std::lround(position.x), std::lround(position.y), mode, value, cost, relative });
    // The label is registered with the scene graph directly, not attached to the map's root, so it
    // must be unregistered before it is killed.
    if (apCostNode) {
        SceneGraph::Unregister(apCostNode.Get(), true, true, false);
        KillNode(apCostNode);
    }
    const IntrusivePtr<GameUnit> unit = FindLivingUnit(selectedUnitId);
    // The old label is gone by now, so outside the own turn nothing is shown. The unit is still
    // returned, and null means that no living unit is selected.
    if (!unit || !IsOwnTurn())
        return unit;
    // Runs even when the cost is 0, so the screen follows the mode and value although no label
    // appears.
    if (gameScreen)
        gameScreen->ShowActionPoints(unit, mode, value);
    if (cost <= 0)
        return unit;
    apCostNode = MakeCounted<SceneNode>();
    if (!BuildTextBlock(FormatApCost(unit->GetActionPoints(GameUnit::kPointsTotal), cost, relative), apCostNode,
            kApCostFont, kApCostColour, kApCostShadow, kApCostShadowColour)) {
        // Reset because this node was never registered; the next call would otherwise try to
        // unregister it.
        apCostNode = nullptr;
        return unit;
    }
    apCostNode->SetLayer(kApCostLayer, true);
    apCostNode->SetPosition(position.x + kApCostOffsetX, position.y + kApCostOffsetY, kApCostDepth);
    SceneGraph::Instance()->RegisterNode(apCostNode, true, true);
    return unit;
}

std::string BattleController::FormatApCost(int32_t points, int32_t cost, bool relative)
{
    std::string text = "#{ap} ";
    // Relative shows the points left after paying, otherwise the cost itself. With 10 points and a
    // cost of 4 the number is +6; with 3 points and a cost of 5 it is a red -2. Zero gets no sign.
    const int32_t shown = relative ? points - cost : cost;
    if (relative && shown != 0)
        text += shown > 0 ? "+" : "#{!0xFFFF0000}-";
    // The sign is already in the text, so only the amount is added; without abs a shortfall would
    // show two minus signs.
    return text + std::to_string(std::abs(shown));
}
