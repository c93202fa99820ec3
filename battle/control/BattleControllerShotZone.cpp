/*
 * Works out what an attack on a cell would do, and draws its range, its blast or sector and the
 * cells it hits. BuildAttackHint runs the checks in order, from action points and ammunition to
 * distance and line of fire, and the first one to fail gives the message and the refused cursor.
 * If all pass, it returns the damage text and has ShowShotZone draw the area. The drawings are
 * kept in zoneNode, shotZoneNode and damagedCellsNode, and each is removed before it is built
 * again.
 */
#include "battle/control/BattleController.h"

#include "battle/control/BattleControllerLocal.h"
#include "battle/view/MapView.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "model/world/ShotZone.h"
#include "rules/PrototypeRepository.h"
#include "rules/WeaponProto.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

using namespace battle_controller;

namespace {

constexpr const char* kRangeRing = "/-object/shotzone.xml";
constexpr const char* kMinimumRing = "/-object/shotzone-min.xml";
constexpr const char* kSector = "/-object/shotzonesector.xml";
constexpr const char* kDamagedCell = "/-object/damagedcell.xml";
constexpr const char* kLineTexture = "/texture/gui/screen/dot2.png";
constexpr float kHitCellsDepth = -20.0f;
constexpr float kLineDepth = -10000.0f;
constexpr float kLineEndDepth = -10001.0f;
constexpr float kLineHeight = 4.0f;
// Each texel of the dotted line covers this many pixels along it.
constexpr float kLineTextureRepeat = 2.0f;
constexpr uint32_t kLineColour = 0xFFFF0000;
// A line shorter than a pixel is not drawn.
constexpr float kShortestLine = 1.0f;
// A zone template spans one cell's width and height; a ring of radius r is scaled by sqrt(2) r of them.
constexpr float kCellWidth = 60.0f;
// Both sizes must match the cell size of MapView, or the rings and sectors no longer fit the cells
// they cover.
constexpr float kCellHeight = 30.0f;
// Narrower sectors are not drawn.
constexpr float kNarrowestSector = 0.1f;
// The inner ring shows from this minimum distance on.
constexpr float kInnerRingFrom = 2.0f;
constexpr int32_t kRefusedCursor = 19;
constexpr int32_t kFriendlyFireCursor = 20;
// A thrown charge lands before the first cell above this obstacle value.
constexpr float kLineReach = 1000.0f;
constexpr int32_t kThrowObstacle = 1;
constexpr float kConcentrationBase = 0.5f;
constexpr float kConcentrationPerLevel = 0.05f;
constexpr int32_t kConcentratedChance = 100;
constexpr int32_t kAttackActionMode = 0;

Vector3 MapPoint(const CellPoint& cell)
{
    return MapView::Instance()->CellToScreen(cell, false);
}

// A radius of 10 gives a factor of about 14.14, so the ring is scaled by about 849 by 424.
Vector2 RingScale(float radius)
{
    return Vector2(kCellWidth, kCellHeight) * (std::numbers::sqrt2_v<float> * radius);
}

// The angle is in radians; a quarter turn takes (1, 0) to (0, 1).
Vector2 Turned(const Vector2& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
}

// Replaces the top byte and keeps the colour below it. The alpha runs from 0 to 255 and loses its
// fraction: 0x80FF3333 with 64.9 becomes 0x40FF3333.
uint32_t WithAlpha(uint32_t colour, float alpha)
{
    return (static_cast<uint32_t>(alpha) << 24) | (colour & 0x00FFFFFF);
}

// Returns null when the template cannot be spawned, so callers test the result before attaching
// it.
IntrusivePtr<SceneNode> SpawnRing(const char* path, float radius)
{
    IntrusivePtr<SceneNode> ring = NodeTemplateCache::Instance()->Spawn(path, 0);
    if (ring)
        ring->SetScaleVec(RingScale(radius), true);
    return ring;
}

// A red dotted line from the start along the span.
IntrusivePtr<SceneNode> MakeDottedLine(const Vector3& start, const Vector2& span)
{
    // The caller passes a span of at least one pixel. A length of 100 takes 50 texels of the
    // texture, so the dots keep their size however long the line is.
    const float length = span.Length();
    auto line = MakeCounted<SceneNode>();
    line->SetTextureFile(kLineTexture);
    SpriteGeometry geometry;
    geometry.Init(length / kLineTextureRepeat, kLineHeight, length, kLineHeight);
    // With the anchor at the left end, the line turns about its start and not about its middle.
    geometry.anchorX = 0;
    geometry.SetColor(kLineColour);
    line->SetGeometry(geometry);
    // Angles count from the left; a half turn more points the line from its start along the span.
    line->SetRotation(span.GetAngle() + std::numbers::pi_v<float>, true);
    line->SetPosition(start.x, start.y, kLineDepth);
    return line;
}

void AttachToMap(const IntrusivePtr<SceneNode>& node)
{
    if (!node)
        return;
    node->SetLayer(MapView::kOverlayLayer, true);
    MapView::Instance()->GetRoot()->Attach(node);
}

} // namespace

void BattleController::SetHoverCursor(int32_t cursor)
{
    if (gameScreen)
        gameScreen->SetCursor(cursor);
}

// Besides returning the text it changes the cursor, the cost label and the map marks. An empty
// string means that there is nothing to say: no screen, unit, map or weapon, or no damage at this
// distance.
std::string BattleController::BuildAttackHint(const IntrusivePtr<GameUnit>& unit, const CellPoint& cell)
{
    const IntrusivePtr<Map> map = visualMap ? visualMap->GetMap() : nullptr;
    if (!gameScreen || !unit || !map)
        return "";
    const CellPoint from = unit->GetPosition();
    const float dist = (cell - from).Length();
    // Clears the walk preview, the cost label and the damaged cells. This has to come before the
    // ShowDamagedCells calls below, since it would wipe their marks.
    UpdatePathPreview(0);
    const IntrusivePtr<Stuff> weapon = GetActionWeapon(*unit);
    if (!weapon)
        return "";
    const StatBonus* stats = &unit->bonus;
    const int16_t cost = weapon->GetApCost(stats);
    if (unit->GetActionPoints(GameUnit::kPointsCommon) < cost) {
        SetHoverCursor(kRefusedCursor);
        return Text("Message.NotEnoughtAP");
    }
    // Weapons that use no ammunition per shot skip the count.
    if (weapon->GetAmmoPerShot() != 0 && CountAmmo(*unit, weapon) <= 0) {
        SetHoverCursor(kRefusedCursor);
        return Text("Message.NotEnoughtAmmo");
    }
    // Both limits are inclusive: a target exactly at the minimum or maximum distance passes.
    const bool tooNear = weapon->GetMinDistance(stats) > dist;
    if (tooNear || weapon->GetMaxDistance(stats) < dist) {
        // The zone is still drawn, so that the player sees the range that was missed. The cursor
        // is set after it and so has the last word.
        ShowShotZone(unit, cell, weapon, false);
        SetHoverCursor(kRefusedCursor);
        return Text(tooNear ? "Message.TargetNear" : "Message.TargetFar");
    }
    int16_t low = 0;
    int16_t high = 0;
    if (!weapon->DamageAtDistance(dist, -1.0f, low, high, stats))
        return "";
    const bool splash = weapon->IsSplashWeapon();
    CellPoint target = cell;
    CellPoint landing;
    // A thrown charge stops short when something stands in its way. From here on the landing cell
    // is the target, for the line of fire as well as for the drawn zone.
    if (splash && !map->IsLineFree(from, cell, kLineReach, kThrowObstacle, &landing, true)) {
        ShowDamagedCells(from, landing);
        target = landing;
    }
    CellPoint blocking;
    if (!HasLineOfFire(*weapon, from, target, *map, &blocking)) {
        ShowDamagedCells(from, blocking);
        SetHoverCursor(kRefusedCursor);
        return Text("Message.TargetClosed");
    }
    // Concentration trades damage for certainty. Level 5 gives a factor of 0.75, so damage of
    // 11-21 becomes 8-15, as the casts drop the fraction of 8.25 and 15.75.
    bool concentrated = false;
    if (armedClanFeature == static_cast<int32_t>(ClanFeatures::kConcentration) && unit->unit) {
        const int8_t level = GetClanFeatureLevel(unit->unit->ownerId, ClanFeatures::kConcentration);
        if (level > 0) {
            const float factor = kConcentrationBase + kConcentrationPerLevel * static_cast<float>(level);
            low = static_cast<int16_t>(static_cast<float>(low) * factor);
            high = static_cast<int16_t>(static_cast<float>(high) * factor);
            concentrated = true;
        }
    }
    // Equal limits show as one number, such as 12, and others as a range, such as 12-18.
    std::string damage = std::to_string(low);
    if (high != low)
        damage += "-" + std::to_string(high);
    // The second number depends on the weapon: the hit chance in percent for direct fire (an
    // accuracy of 0.85 gives 85), the dispersion radius for splash. Concentration makes them 100
    // and 0.
    int32_t second = 0;
    if (!splash)
        second = concentrated
            ? kConcentratedChance
            : static_cast<int32_t>(std::lround(weapon->GetAccuracyAt(dist, stats, unit->status.blindness) * 100));
    else if (!concentrated)
        second = weapon->GetDispersionRadius(stats, unit->status.blindness);
    const std::string text
        = FormatText(Text(splash ? "Message.DamageRocket" : "Message.Damage"), { damage, second });
    ShowShotZone(unit, target, weapon, false);
    // The label goes to the cell under the cursor, even when the charge lands elsewhere.
    const Vector3 point = MapView::Instance()->CellToScreen(cursorCell, true);
    ShowApCostLabel(Vector2(point.x, point.y), kAttackActionMode, cost, cost, false);
    return text;
}

void BattleController::ShowShotZone(
    const IntrusivePtr<GameUnit>& unit, const CellPoint& cell, const IntrusivePtr<Stuff>& weapon, bool alwaysShowRings)
{
    // Both nodes go before the arguments are checked, so a call without a unit or weapon just
    // clears the zone.
    KillNode(zoneNode);
    KillNode(shotZoneNode);
    const IntrusivePtr<Map> map = visualMap ? visualMap->GetMap() : nullptr;
    if (!unit || !weapon || !map)
        return;
    const CellPoint from = unit->GetPosition();
    const float spread = weapon->GetShotAngle();
    const float dist = (cell - from).Length();
    const bool inRange = weapon->IsInRange(dist, &unit->bonus);

    // Units, traps and destructible map objects are gathered as candidates over the whole map;
    // FilterShotZone then works on this list, and what it holds afterwards is marked as hit.
    ShotTargetList targets;
    if (unitManager) {
        GameUnitManager::UnitList units;
        unitManager->GetTeamUnits(0, units);
        for (const IntrusivePtr<GameUnit>& other : units)
            targets.emplace_back(ShotTarget::kKindUnit, other->unit ? other->unit->unitId : 0, other->GetPosition());
    }
    if (trapManager) {
        TrapManager::TrapList traps;
        trapManager->GetTraps(traps);
        for (const IntrusivePtr<GameTrap>& trap : traps)
            targets.emplace_back(ShotTarget::kKindTrap, trap->GetId(), trap->GetPosition());
    }
    for (const IntrusivePtr<MapItem>& item : map->FindItemsOfType(MapObjectProto::kTypeDestructible))
        targets.emplace_back(ShotTarget::kKindMapObject, item->id, item->cell);
    // The filter gets a pointer to its own copy of the cell, so the drawing below still uses the
    // cell that was passed in.
    CellPoint impact = cell;
    FilterShotZone(*weapon, from, &impact, targets, *map, &unit->bonus, &unit->status);

    // Splash weapons show their blast, with the range rings added only when out of range. Others
    // show rings when out of range or when asked to, else a sector. A spread of 0.1 or less draws
    // neither, and zoneNode stays null.
    if (weapon->IsSplashWeapon()) {
        zoneNode = inRange ? MakeCounted<SceneNode>() : BuildRangeRings(*weapon, *unit);
        // The cast is unchecked: a splash weapon must have a WeaponProto as its prototype.
        const WeaponProto& proto = static_cast<const WeaponProto&>(*weapon->GetPrototype());
        if (IntrusivePtr<SceneNode> blast = SpawnRing(kRangeRing, proto.splashradius)) {
            // The blast is a child of zoneNode, which is placed at the shooter below, so its
            // position is the offset from shooter to target and not a map point.
            const Vector3 offset = MapPoint(cell) - MapPoint(from);
            blast->SetPosition(offset.x, offset.y, kZoneDepth);
            zoneNode->Attach(blast);
        }
    } else if (!inRange || alwaysShowRings) {
        zoneNode = BuildRangeRings(*weapon, *unit);
    } else if (spread > kNarrowestSector) {
        zoneNode = BuildSector(*weapon, *unit, cell, spread);
    }
    if (zoneNode) {
        const Vector3 origin = MapPoint(from);
        zoneNode->SetPosition(origin.x, origin.y, kZoneDepth);
        AttachToMap(zoneNode);
    }
    if (!targets.empty()) {
        shotZoneNode = BuildHitCells(targets, inRange);
        AttachToMap(shotZoneNode);
    }
}

// The rings are centred on the node's own origin; the caller moves the node to the shooter. A
// minimum distance below 2 cells gets no inner ring.
IntrusivePtr<SceneNode> BattleController::BuildRangeRings(const Stuff& weapon, const GameUnit& unit) const
{
    auto rings = MakeCounted<SceneNode>();
    if (IntrusivePtr<SceneNode> outer = SpawnRing(kRangeRing, weapon.GetMaxDistance(&unit.bonus)))
        rings->Attach(outer);
    const float nearest = weapon.GetMinDistance(&unit.bonus);
    if (nearest < kInnerRingFrom)
        return rings;
    if (IntrusivePtr<SceneNode> inner = SpawnRing(kMinimumRing, nearest))
        rings->Attach(inner);
    return rings;
}

IntrusivePtr<SceneNode> BattleController::BuildSector(
    const Stuff& weapon, const GameUnit& unit, const CellPoint& cell, float spread) const
{
    IntrusivePtr<SceneNode> sector = NodeTemplateCache::Instance()->Spawn(kSector, 0);
    if (!sector)
        return nullptr;
    const CellPoint delta = cell - unit.GetPosition();
    // Cell axes run diagonally on the screen, so the direction is turned back by an eighth of a
    // circle before the scale flattens it. Cell step (1, 0) becomes (0.71, -0.71), and at a range
    // of 1 it scales to 30 by -15 pixels.
    Vector2 axis = Turned(Vector2(static_cast<float>(delta.x), static_cast<float>(delta.y)), -std::numbers::pi_v<float> / 4);
    axis.Normalize();
    SpriteGeometry geometry = sector->GetGeometry();
    // The corners are the tip, one side, the shooter and the other side. The alpha loop relies on
    // this order, with corner 2 as the near end.
    geometry.vertexOffsets
        = { axis, Turned(axis, spread / 2), Vector2(0, 0), Turned(axis, -spread / 2) };
    const float nearMean = (static_cast<float>(weapon.GetDamage1Min()) + weapon.GetDamage1Max()) / 2;
    const float farMean = (static_cast<float>(weapon.GetDamage2Min()) + weapon.GetDamage2Max()) / 2;
    const float strongest = std::max(nearMean, farMean);
    // A weapon without damage keeps the template's look.
    if (strongest > 0) {
        // Read before the loop, which overwrites colour 0. Dividing by the stronger mean keeps
        // each corner at or below this alpha: with 128, a near mean of 30 and a far mean of 15,
        // the shooter's corner gets 128 and the others 64.
        const auto alpha = static_cast<float>(geometry.colors[0] >> 24);
        for (size_t corner = 0; corner < geometry.colors.size(); ++corner) {
            const float mean = corner == 2 ? nearMean : farMean;
            geometry.colors[corner] = WithAlpha(geometry.colors[corner], alpha * mean / strongest);
        }
    }
    sector->SetGeometry(geometry);
    // The corners lie one unit from the centre while a ring is measured across, so the factor is
    // half that of a ring. A range of 10 gives about 424 in width, half of the ring's 849.
    sector->SetScaleVec(
        Vector2(kCellWidth, kCellHeight) * (weapon.GetMaxDistance(&unit.bonus) / std::numbers::sqrt2_v<float>), true);
    return sector;
}

// Marks each hit cell, whatever its kind and even out of range. As a side effect, an own or allied
// unit among the hits of a shot in range switches the cursor to the friendly fire one.
IntrusivePtr<SceneNode> BattleController::BuildHitCells(const ShotTargetList& hits, bool inRange)
{
    auto cells = MakeCounted<SceneNode>();
    for (const ShotTarget& hit : hits) {
        if (IntrusivePtr<SceneNode> marker = NodeTemplateCache::Instance()->Spawn(kDamagedCell, 0)) {
            // Unlike the blast, the markers use map points directly, so their parent must stay at
            // 0, 0.
            const Vector3 point = MapPoint(hit.cell);
            marker->SetPosition(point.x, point.y, 0);
            cells->Attach(marker);
        }
        if (!inRange || hit.kind != ShotTarget::kKindUnit || !unitManager)
            continue;
        const IntrusivePtr<GameUnit> unit = unitManager->FindUnit(hit.id);
        if (unit && (unit->relation == GameUnit::kRelationOwn || unit->relation == GameUnit::kRelationAllied))
            SetHoverCursor(kFriendlyFireCursor);
    }
    cells->SetPosition(0, 0, kHitCellsDepth);
    return cells;
}

// Draws the dotted line from one cell to the other and marks the end. A start with a negative x
// only removes the old marks.
void BattleController::ShowDamagedCells(const CellPoint& from, const CellPoint& to)
{
    KillNode(damagedCellsNode);
    if (from.x < 0)
        return;
    damagedCellsNode = MakeCounted<SceneNode>();
    const Vector3 start = MapPoint(from);
    const Vector3 end = MapPoint(to);
    const Vector2 span(end.x - start.x, end.y - start.y);
    // When both cells fall on the same point there is no direction to draw in, so only the marker
    // appears.
    if (span.Length() >= kShortestLine)
        damagedCellsNode->Attach(MakeDottedLine(start, span));
    if (IntrusivePtr<SceneNode> marker = NodeTemplateCache::Instance()->Spawn(kDamagedCell, 0)) {
        marker->SetPosition(end.x, end.y, kLineEndDepth);
        damagedCellsNode->Attach(marker);
    }
    AttachToMap(damagedCellsNode);
}
