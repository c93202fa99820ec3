/*
 * Works out what the mouse means on the battle map and shows it as a cursor, a hint, a cost label
 * and a path preview. OnMapMouse resets the cursor and hint, then fills one Hover record in a
 * fixed order: clan feature modes, the item in hand, the unit, a destructible object, a trap, a
 * container or door, and last a player mark. Most later steps run only while the text is still
 * empty, so their order is their priority. The item and object helpers write into that record, and
 * the result is shown once at the end. PreviewHoveredWalk decides separately whether a walking
 * path is drawn.
 */
#include "battle/control/BattleController.h"

#include "battle/control/BattleControllerLocal.h"
#include "battle/view/MapView.h"
#include "battle/view/VisualMark.h"
#include "battle/view/VisualUnit.h"
#include "client/GameClient.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "model/world/GameTrap.h"
#include "rules/PrototypeRepository.h"
#include "rules/StuffKinds.h"
#include "rules/WeaponProto.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace battle_controller;

namespace {

// The hover's mouse cursors.
constexpr int32_t kDefaultCursor = 0;
constexpr int32_t kMateCursor = 1;
constexpr int32_t kContainerCursor = 11;
constexpr int32_t kSelfCursor = 12;
constexpr int32_t kDoorCursor = 13;
constexpr int32_t kBagCursor = 14;
constexpr int32_t kAttackCursor = 15;
constexpr int32_t kAreaAttackCursor = 16;
constexpr int32_t kMedkitCursor = 18;
constexpr int32_t kRefusedFeatureCursor = 21;
constexpr int32_t kPetCommandCursor = 23;

constexpr uint32_t kFeatureZoneColour = 0x552222FF;
// The hover offers a medkit to any neighbour; diagonal ones lie at 1.414, the next cells at 2.
constexpr float kMedkitHoverReach = 1.6f;
// The level given without a sight test, to spectators and for own units.
constexpr int8_t kFullInsight = 2;
constexpr int32_t kStatViewRadius = 6;
constexpr int32_t kFeatureInsight = 3;
constexpr int32_t kSightObstacle = 1;
// Weapons that throw or lay a charge draw no path.
constexpr int32_t kChargeWeaponClasses[] = { WeaponProto::kClassGrenade, WeaponProto::kClassRocketLauncher,
    WeaponProto::kClassMine };
constexpr int16_t kAllTeams = -1;

bool IsMiddleHeld()
{
    const IntrusivePtr<Mouse> mouse = InputManager::Instance()->GetMouse();
    return mouse && mouse->IsMiddleDown();
}

bool IsMate(const IntrusivePtr<GameUnit>& unit)
{
    return unit && unit->relation == GameUnit::kRelationOwn;
}

} // namespace

// Collects reasons against drawing a path, from what stands on the cell and from the item in hand,
// and updates the preview only if none applies. An optic rules a path out on any cell.
void BattleController::PreviewHoveredWalk(const CellPoint& cell)
{
    const IntrusivePtr<GameUnit> selected = FindLivingUnit(selectedUnitId);
    const IntrusivePtr<Map> map = visualMap ? visualMap->GetMap() : nullptr;
    bool occupied = unitManager && unitManager->FindLivingUnitAt(cell);
    bool allowed = true;
    const IntrusivePtr<StuffProto> proto
        = actionItemId != 0 ? PrototypeRepository::Instance()->FindStuff(actionItemId) : nullptr;
    if (proto) {
        const bool ctrl = IsControlHeld();
        // With an item in hand, traps and destructible objects also block the path, since they are
        // then things to act on. Holding Control widens the trap lookup to all teams.
        occupied = occupied
            || (trapManager && !trapManager->GetTrapsAt(cell, ctrl ? kAllTeams : ownTeam).empty())
            || (map && map->FindItemAt(cell, MapObjectProto::kTypeDestructible, false));
        const auto* weapon = proto->GetKind() == StuffProto::kKindWeapon ? dynamic_cast<const WeaponProto*>(proto.Get())
                                                                         : nullptr;
        const bool charge = weapon && std::ranges::find(kChargeWeaponClasses, weapon->weapontype)
            != std::end(kChargeWeaponClasses);
        // In area attack mode a grenade, rocket launcher or mine draws no path even to an empty
        // cell; in other modes an empty cell still gets one.
        if ((charge && (actionMode == kModeAreaAttack || occupied)) || proto->GetKind() == StuffProto::kKindOptic)
            allowed = false;
        if (selected && weapon && (ctrl || IsMiddleHeld()))
            ShowShotZone(selected, cursorCell, selected->GetWeapon(Unit::kSlotFirstWeapon), true);
    }
    if (!allowed || occupied || !selected)
        return;
    const auto* figure = dynamic_cast<const VisualUnit*>(selected->visual.Get());
    // While the figure is in any pose but standing, the preview is left as it is rather than
    // recomputed.
    if (figure && figure->GetFaces().GetPose().animation != UnitFaceManager::kStanding)
        return;
    UpdatePathPreview(selected->GetActionPoints(GameUnit::kPointsTotal));
}

void BattleController::OnMapMouse()
{
    if (!gameScreen)
        return;
    gameScreen->SetHintText("");
    SetHoverCursor(kDefaultCursor);
    const IntrusivePtr<Map> map = visualMap ? visualMap->GetMap() : nullptr;
    if (!map || !map->IsInBounds(cursorCell))
        return;
    if (actionMode == kModePetCommand) {
        SetHoverCursor(kPetCommandCursor);
        return;
    }
    const bool ctrl = IsControlHeld();
    ShowShotZone(nullptr, cursorCell, nullptr, false);

    Hover hover;
    hover.selected = FindLivingUnit(selectedUnitId);
    hover.target = unitManager ? unitManager->FindLivingUnitAt(cursorCell) : nullptr;
    // The distance is -1 when either unit is missing. That would pass any reach test, so the
    // helpers check for a target before they compare it.
    hover.distance = hover.selected && hover.target
        ? (hover.target->GetPosition() - hover.selected->GetPosition()).Length()
        : -1.0f;
    hover.labelCell = cursorCell;
    const bool selectedIsMate = IsMate(hover.selected);
    const IntrusivePtr<PlayerItem> participant = turnManager ? turnManager->FindPlayer(turnPlayerId) : nullptr;
    // A clan feature mode that is handled here sets its own cursor and hint, so the rest of the
    // pass must not overwrite them.
    if (ShowClanFeatureHover(hover, participant))
        return;
    if (hover.target)
        UpdatePathPreview(0);

    TrapManager::TrapList allTraps;
    TrapManager::TrapList foreignTraps;
    if (trapManager) {
        allTraps = trapManager->GetTrapsAt(cursorCell, kAllTeams);
        // With Control held, both lookups ask for all teams, so any trap on the cell counts as
        // something to attack.
        foreignTraps = trapManager->GetTrapsAt(cursorCell, ctrl ? kAllTeams : ownTeam);
    }
    const int8_t insight = GetHoverInsight(hover.target, *map);

    // An item prototype is looked up only for an own selected unit in its own turn. ShowItemHover
    // relies on this when it dereferences the selected unit.
    const IntrusivePtr<StuffProto> proto = selectedIsMate && IsOwnTurn() && actionItemId != 0
        ? PrototypeRepository::Instance()->FindStuff(actionItemId)
        : nullptr;
    const IntrusivePtr<MapItem> object = map->FindItemAt(cursorCell, MapObjectProto::kTypeDestructible, false);
    if (proto)
        ShowItemHover(hover, proto, ctrl, !foreignTraps.empty() || object, *map);

    if (hover.text.empty() && hover.target) {
        // The attack line is added below the unit's own description, hence the leading line break.
        // Without an attack the string stays empty, which the later steps test for.
        if (!hover.attack.empty())
            hover.attack = "\n" + hover.attack;
        hover.node = hover.target->BuildHint(hover.attack, insight);
        if (IsMate(hover.target) && hover.attack.empty())
            SetHoverCursor(hover.target == hover.selected ? kSelfCursor : kMateCursor);
    }
    // Turning the attack into plain text keeps the object hint below from replacing what is shown
    // for a trap.
    if (!hover.attack.empty() && !foreignTraps.empty())
        hover.text = hover.attack;
    // An object on the cell takes over the node from a unit hint, and carries the attack line if
    // there is one.
    if (hover.text.empty() && object)
        hover.node = object->BuildHint(hover.attack.empty() ? hover.attack : "\n" + hover.attack);
    if (!allTraps.empty() && hover.text.empty() && hover.attack.empty()) {
        // The trap from the narrower list is described first; the full list serves only when that
        // one is empty.
        const GameTrap& trap = foreignTraps.empty() ? *allTraps.front() : *foreignTraps.front();
        trap.BuildHint(hover.text, hover.selected ? hover.selected->bonus : StatBonus());
    }
    if (hover.text.empty() && hover.attack.empty())
        ShowObjectHover(hover, *map);
    if (hover.text.empty() && hover.attack.empty() && markManager) {
        if (const IntrusivePtr<VisualMark> mark = markManager->FindAt(cursorCell))
            hover.text = mark->GetHint();
    }

    // The cost label appears only for an own unit next to the label cell, diagonals included. A
    // door moves that cell to its own position, so nearness is measured to the door and not to the
    // mouse.
    if (selectedIsMate && IsAdjacent(hover.labelCell, hover.selected->GetPosition()) && hover.cost != 0) {
        const Vector3 point = MapView::Instance()->CellToScreen(hover.labelCell, true);
        ShowApCostLabel(Vector2(point.x, point.y), kActionApMode, hover.cost, hover.cost, false);
    }
    // A node wins over text, so a step that wants its text shown must leave the node empty.
    if (hover.node)
        gameScreen->SetHintNode(hover.node);
    else if (!hover.text.empty())
        gameScreen->SetHintText(hover.text);
}

// Returns true when it has shown everything for this hover. Satellite mode needs neither a unit
// nor a participant; teleport and vampirism need both, and without them the normal hover goes on.
bool BattleController::ShowClanFeatureHover(const Hover& hover, const IntrusivePtr<PlayerItem>& participant)
{
    const IntrusivePtr<GameUnit>& selected = hover.selected;
    const IntrusivePtr<GameUnit>& target = hover.target;
    const auto level = [&participant](size_t feature) {
        return participant ? participant->clanFeatures.GetLevel(feature) : int8_t { 0 };
    };
    const auto title = [](size_t feature) { return ClanFeatures::FormatTitle(feature, true) + "\n#[*0]"; };
    if (actionMode == kModeSatellite) {
        SetHoverCursor(kMateCursor);
        gameScreen->SetHintText(title(ClanFeatures::kSatellite) + Text("ClanFeatures.usemsg1"));
        // Two levels add one cell to the side: levels 1 and 2 give 1, levels 3 and 4 give 2.
        // Without a participant the level is 0 and so is the side.
        const int32_t side = (level(ClanFeatures::kSatellite) + 1) / 2;
        ShowCellArea(cursorCell, CellPoint(side, side), kFeatureZoneColour);
        return true;
    }
    if ((actionMode != kModeTeleport && actionMode != kModeVampirism) || !selected || !participant)
        return false;
    // The selected unit itself is no valid partner for teleport or vampirism.
    const bool mate = IsMate(target) && target != selected;
    std::string text;
    if (actionMode == kModeTeleport) {
        const int8_t ap = selected->GetActionPoints(GameUnit::kPointsCommon);
        // The reach is capped by the points in hand: level 2 would reach 3.5 cells, but a unit
        // with 3 points reaches only 3.
        const float reach = std::min(static_cast<float>(level(ClanFeatures::kTeleport)) + kTeleportExtraReach,
            static_cast<float>(ap));
        // The cast drops the fraction and the clan bonus acts as a floor: a distance of 2.83
        // counts as 2, and a bonus of 3 raises the need to 3. With no target the distance is -1,
        // so a bonus of 0 or more decides.
        const auto need = std::max(static_cast<int16_t>(hover.distance),
            participant->clanFeatures.GetBonus(ClanFeatures::kTeleport));
        text = title(ClanFeatures::kTeleport);
        if (!target) {
            SetHoverCursor(kDefaultCursor);
            text += Text("ClanFeatures.usemsg2");
        } else if (hover.distance <= reach && mate && need <= ap) {
            SetHoverCursor(kMateCursor);
            text += Text("ClanFeatures.usemsg4") + FormatText(Text("hint.aprequire"), { static_cast<int32_t>(need) });
        } else {
            SetHoverCursor(kRefusedFeatureCursor);
            text += Text("ClanFeatures.usemsg3");
        }
        gameScreen->SetHintText(text);
        gameScreen->ShowActionPoints(selected, kActionApMode, need);
        ShowViewZone(selected->GetPosition(), reach, kFeatureZoneColour);
        return true;
    }
    text = title(ClanFeatures::kVampirism);
    if (!target) {
        SetHoverCursor(kDefaultCursor);
        // One of the two units needing healing is enough. The reach of 1.6 covers diagonal
        // neighbours at 1.414 but not cells at 2.
        text += Text("ClanFeatures.usemsg2");
    } else if (hover.distance <= kVampirismReach && mate && (selected->NeedsHealing() || target->NeedsHealing())) {
        SetHoverCursor(kMateCursor);
        text += Text("ClanFeatures.usemsg4");
    } else {
        SetHoverCursor(kRefusedFeatureCursor);
        text += Text("ClanFeatures.usemsg3");
    }
    gameScreen->SetHintText(text);
    ShowViewZone(selected->GetPosition(), kVampirismReach, kFeatureZoneColour);
    return true;
}

// Finds how much a unit hint may reveal: the highest insight level among the own team's units that
// have a free line to the cursor cell, or 0 if none has.
int8_t BattleController::GetHoverInsight(const IntrusivePtr<GameUnit>& target, Map& map) const
{
    if (spectator || IsMate(target))
        return kFullInsight;
    int8_t insight = 0;
    if (!unitManager)
        return insight;
    GameUnitManager::UnitList units;
    unitManager->GetTeamUnits(ownTeam, units);
    for (const IntrusivePtr<GameUnit>& unit : units) {
        const int8_t level = unit->bonus.features[kFeatureInsight];
        // The level is compared first, so the line test runs only for a unit that could raise the
        // result.
        if (level > insight
            && map.IsLineFree(unit->GetPosition(), cursorCell, unit->bonus.stats[kStatViewRadius], kSightObstacle,
                nullptr, false))
            insight = level;
    }
    return insight;
}

// Needs a selected unit, which it dereferences at once. Medkits and optics fill the text, weapons
// fill the attack line, and other kinds leave the record as it was.
void BattleController::ShowItemHover(
    Hover& hover, const IntrusivePtr<StuffProto>& proto, bool ctrl, bool trapOrObject, Map& map)
{
    const GameUnit& selected = *hover.selected;
    const IntrusivePtr<GameUnit>& target = hover.target;
    auto item = MakeCounted<Stuff>();
    // A temporary item of this prototype, used to work out cost and healing with the selected
    // unit's bonuses.
    item->SetPrototype(actionItemId);
    const int32_t kind = proto->GetKind();
    if (kind == StuffProto::kKindMedkit) {
        hover.cost = item->GetApCost(&selected.bonus);
        // The unit may treat itself, since its distance is then 0. Any neighbour that is not an
        // enemy qualifies too.
        if (!target) {
            hover.text = Text("hint.usemedikithint");
        } else if (hover.distance <= kMedkitHoverReach && target->relation != GameUnit::kRelationEnemy) {
            SetHoverCursor(kMedkitCursor);
            hover.text = FormatText(
                Text("hint.usemedikit"), { static_cast<int32_t>(item->GetHealAmount(&selected.bonus)) });
        } else {
            SetHoverCursor(kRefusedFeatureCursor);
            hover.text = Text("hint.usemedikiterror");
        }
        return;
    }
    if (kind == StuffProto::kKindOptic) {
        if (!visibility)
            return;
        hover.cost = item->GetApCost(&selected.bonus);
        const auto* optic = dynamic_cast<const OpticProto*>(proto.Get());
        const auto radius = static_cast<int16_t>(std::lround(optic ? optic->GetViewRadius(&selected.bonus) : 0.0f));
        // The trial marks a copy of the visibility matrix, so hovering does not change what the
        // battle treats as seen.
        const bool ok = map.MarkVisibleCells(
            ViewZone { selected.GetPosition(), cursorCell, radius }, MakeCounted<Matrix<int32_t>>(*visibility));
        ShowOpticZone(hover.selected, cursorCell, item, ok);
        if (ok) {
            hover.text = Text("hint.useoptic");
        } else {
            SetHoverCursor(kImpossibleCursor);
            hover.text = Text("hint.useopticerror");
        }
        return;
    }
    if (kind != StuffProto::kKindWeapon)
        return;
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    // Control alone is not enough to aim at a unit that is no enemy; the own player must also
    // carry one of the flags.
    const bool anyTarget = ctrl && target && own && (own->flags & kAnyTargetFlags) != 0;
    const bool enemy = target && target->relation == GameUnit::kRelationEnemy;
    if (actionMode != kModeAreaAttack && !trapOrObject && !enemy && !anyTarget)
        return;
    const IntrusivePtr<Stuff> weapon = selected.GetWeapon(Unit::kSlotFirstWeapon);
    // The weapon in the first slot gives a cost that counts its own state and the unit's bonuses;
    // if it is of another prototype, the plain prototype cost is used.
    hover.cost = weapon && weapon->protoId == actionItemId ? weapon->GetApCost(&selected.bonus) : proto->ap;
    SetHoverCursor(actionMode == kModeAreaAttack ? kAreaAttackCursor : kAttackCursor);
    hover.attack = BuildAttackHint(hover.selected, cursorCell);
}

void BattleController::ShowObjectHover(Hover& hover, Map& map)
{
    const IntrusivePtr<GameUnit>& selected = hover.selected;
    if (const IntrusivePtr<MapItem> container = map.FindItemAt(cursorCell, MapObjectProto::kTypeContainer, false)) {
        // The fallback of 1 applies without a selected unit, and OnMapMouse shows no cost label in
        // that case.
        hover.cost = selected ? selected->GetActionCost(GameUnit::kActionOpenBag) : 1;
        if (!hover.target) {
            hover.node = container->BuildHint();
            if (hover.node)
                SetHoverCursor(kContainerCursor);
        }
        // A bag under the selected unit replaces the unit's own hint, but only if the common
        // points cover opening it; otherwise no node is left.
        if (container->IsBag() && hover.target && hover.target == selected) {
            hover.node = nullptr;
            if (hover.cost <= selected->GetActionPoints(GameUnit::kPointsCommon)) {
                hover.node = container->BuildHint();
                SetHoverCursor(kBagCursor);
            }
        }
    }
    const IntrusivePtr<MapItem> door = map.FindItemAt(cursorCell, MapObjectProto::kTypeDoor, true);
    if (!door)
        return;
    // The door's own cell is checked, not the cursor's. A container or a living unit standing
    // there blocks the door just as a disabled one is blocked.
    const bool blocked = !door->enabled || map.FindItemAt(door->cell, MapObjectProto::kTypeContainer, false)
        || (unitManager && unitManager->FindLivingUnitAt(door->cell));
    hover.node = door->BuildHint();
    if (blocked) {
        SetHoverCursor(kImpossibleCursor);
        return;
    }
    SetHoverCursor(kDoorCursor);
    hover.cost = selected ? selected->GetActionCost(GameUnit::kActionUseItem) : 1;
    hover.labelCell = door->cell;
}
