/*
 * Turns clicks on the battle map, toolbar choices and exchange buttons into battle requests,
 * checking turn, action points, distance and ammunition before anything is sent. Two shared fields
 * steer it: actionMode says what the next click means and actionItemId which item it uses, and
 * SetActionMode writes both. PerformAction runs a click down a fixed chain of pet command, clan
 * feature, cancel, item use, chest or door, inventory and walk, and the first step that claims the
 * click ends it. On that path attacks, optics, medkits and walks also wait until m_holdUntil has
 * passed and no walk is running.
 */
#include "battle/control/BattleController.h"

#include "battle/control/BattleControllerLocal.h"
#include "battle/view/MapView.h"
#include "client/GameClient.h"
#include "client/messages/BattleRequests.h"
#include "core/app/Application.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/TextBlock.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "rules/PrototypeRepository.h"
#include "rules/StuffKinds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

using namespace battle_controller;

namespace {

// SetActionMode hands this to LockActions when it enters a mode, and PerformAction drops unforced
// primary clicks while the lock holds.
constexpr int32_t kModeLockMs = 500;
// A medkit reaches a diagonal neighbour (1.414) but not two cells (2.0).
constexpr float kMedkitReach = 1.5f;
// No trap is planted this close to a trap of the own team.
constexpr float kTrapSpacing = 1.7f;
// A locked chest opens only with this item.
constexpr uint16_t kChestKeyProto = 201;
constexpr int8_t kLockedChestState = 1;
// Index into a unit's bonus.features. A nonzero entry lets UseItem arm a grenade that lies in the
// unit's container.
constexpr int32_t kFeatureGrenadeInventory = 7;
// Kinds of the clan feature request.
constexpr uint8_t kSatelliteRequest = 5;
constexpr uint8_t kTeleportRequest = 6;
constexpr uint8_t kVampirismRequest = 11;
// Aim flags of the attack request by the clan feature armed for it.
constexpr uint8_t kConcentrationAim = 1;
constexpr uint8_t kRetaliationAim = 2;
constexpr uint8_t kMarauderAim = 4;
// The refused action's floating text: font, colour, shadow kind and shadow colour.
constexpr int32_t kRefusalFont = 1;
constexpr uint32_t kRefusalColour = 0xFFFFFFFF;
constexpr int32_t kRefusalShadow = 0;
constexpr uint32_t kRefusalShadowColour = 0xFF000000;
// Installed upgrades that the toolbar offers: an optic aims, a bayonet strikes, a grenade launcher throws.
constexpr int32_t kOpticSlot = 1;
constexpr int32_t kLauncherSlot = 2;
constexpr int32_t kBayonetSlot = 3;
// The item exchange button over a mate beside the selected unit.
constexpr const char* kExchangeButtonTemplate = "/-gui/component/btn-small-create.xml";
constexpr int32_t kExchangeButtonSize = 22;
const Vector3 kExchangeButtonPosition { 0.0f, -90.0f, -20.0f };
constexpr const char* kExchangeButtonCaption = "#{btn_change}";

int16_t ItemCount(const GameUnit& unit)
{
    return unit.container ? unit.container->GetCount() : int16_t { 0 };
}

// Null counts as no mate, so a true result also lets the caller dereference the unit, as
// PerformAction does with UnitId(*target).
bool IsStandingMate(const IntrusivePtr<GameUnit>& unit)
{
    return unit && unit->IsStanding() && unit->relation == GameUnit::kRelationOwn;
}

// A unit without a record yields 0, the same value that selectedUnitId holds when nothing is
// selected.
int64_t UnitId(const GameUnit& unit)
{
    return unit.unit ? unit.unit->unitId : 0;
}

// Measured in cells along the straight line, so (0,0) to (3,4) is 5.0 and not 7 steps.
float Distance(const CellPoint& a, const CellPoint& b)
{
    return (a - b).Length();
}

// A null prototype becomes -1, which lets callers compare kinds without a separate null check.
int32_t KindOf(const IntrusivePtr<StuffProto>& proto)
{
    return proto ? proto->GetKind() : -1;
}

// One armed feature gives one flag. With another feature or none armed the attack request carries
// 0.
uint8_t AimFlagsFor(int32_t armedFeature)
{
    if (armedFeature == static_cast<int32_t>(ClanFeatures::kConcentration))
        return kConcentrationAim;
    if (armedFeature == static_cast<int32_t>(ClanFeatures::kRetaliation))
        return kRetaliationAim;
    if (armedFeature == static_cast<int32_t>(ClanFeatures::kMarauder))
        return kMarauderAim;
    return 0;
}

} // namespace

bool BattleController::IsOwnTurn() const
{
    return IsOwnPlayerId(turnPlayerId);
}

// A missing turn manager or an unknown player reads as level 0, so the "> 0" tests in
// PerformClanFeature refuse the feature instead of failing.
int8_t BattleController::GetClanFeatureLevel(int64_t playerId, size_t feature) const
{
    const IntrusivePtr<PlayerItem> participant = turnManager ? turnManager->FindPlayer(playerId) : nullptr;
    return participant ? participant->clanFeatures.GetLevel(feature) : int8_t { 0 };
}

// The order of the branches decides what a click means, because each branch that claims it
// returns. A primary click acts and a secondary one cancels. The action lock stops only unforced
// primary clicks, so a secondary click can still cancel during the lock.
void BattleController::PerformAction(const CellPoint& cell, bool primary, bool forced)
{
    if (!forced && primary && AreActionsLocked())
        return;
    const int64_t now = GameNow();
    // The mode is left before anything is sent, so one click ends the pet command whichever button
    // was used. A secondary click therefore only cancels, and the pet is sent off only when the
    // request call reports success.
    if (actionMode == kModePetCommand) {
        SetActionMode(kModeNone, 0);
        if (primary && SendBattleAction526(cell) && petManager && GameClient::Instance()->ownPlayer)
            petManager->SendPetTo(GameClient::Instance()->ownPlayer->id, cell);
        return;
    }
    const bool ctrl = IsControlHeld();
    const IntrusivePtr<GameUnit> selected = FindLivingUnit(selectedUnitId);
    const IntrusivePtr<GameUnit> target = unitManager ? unitManager->FindLivingUnitAt(cell) : nullptr;
    // Clan features come before the choice of an actor because the satellite needs only a cell,
    // with no unit selected or standing there.
    if (primary && IsOwnTurn() && PerformClanFeature(cell, selected, target))
        return;
    // With nothing selected the unit under the click acts for itself. If a unit is selected but no
    // longer alive, selected is null and the click is dropped, even when another unit stands on
    // the cell.
    const IntrusivePtr<GameUnit> actor = selectedUnitId != 0 ? selected : target;
    if (!actor)
        return;
    // The first secondary click during a walk stops the walk and keeps the selection. Without a
    // walk it clears the selection. Either way the action mode ends.
    if (!primary) {
        UpdatePathPreview(0);
        if (IsWalking()) {
            wayPointWalker = nullptr;
            RebuildRouteManager();
        } else {
            SelectUnit(0, true);
        }
        SetActionMode(kModeNone, 0);
        return;
    }
    const bool actorOwn = IsStandingMate(actor);
    const CellPoint actorCell = actor->GetPosition();
    const IntrusivePtr<StuffProto> proto
        = actionItemId != 0 ? PrototypeRepository::Instance()->FindStuff(actionItemId) : nullptr;
    // The kind stays -1 unless the actor is a standing mate and the turn is ours, which switches
    // off the medkit, optic and weapon branches below in one place.
    const int32_t kind = actorOwn && IsOwnTurn() ? KindOf(proto) : -1;
    const bool medkit = kind == StuffProto::kKindMedkit;

    // A plain click on another mate selects it. A medkit is exempt because its click on a mate
    // means healing, and holding ctrl skips the selection so the click can reach the later
    // branches.
    if (!ctrl && !medkit && IsStandingMate(target) && UnitId(*target) != selectedUnitId) {
        SelectUnit(UnitId(*target), true);
        return;
    }
    // Past this check a medkit has a non-null target, which the send further down dereferences
    // without asking again. The patient may be the actor itself at distance 0 or a neighbour at up
    // to 1.414.
    if (medkit
        && (!target || target->relation == GameUnit::kRelationEnemy
            || Distance(target->GetPosition(), actorCell) >= kMedkitReach))
        return;
    if (kind == StuffProto::kKindOptic) {
        const IntrusivePtr<Map> map = visualMap ? visualMap->GetMap() : nullptr;
        if (!map)
            return;
        const auto radius
            = static_cast<int16_t>(std::lround(static_cast<const OpticProto&>(*proto).GetViewRadius(&actor->bonus)));
        // The trial marking fills a copy of the current visibility, or a fresh matrix of the map's
        // size, so testing a cell does not change what the player sees.
        auto seen = visibility ? MakeCounted<Matrix<int32_t>>(*visibility)
                               : MakeCounted<Matrix<int32_t>>(map->width, map->height);
        if (!map->MarkVisibleCells(ViewZone { actorCell, cell, radius }, seen))
            return;
    }
    // A weapon click that finds nothing to attack returns false and goes on as a chest, inventory
    // or walk click.
    if (kind == StuffProto::kKindWeapon && PerformAttack(cell, *actor, ctrl, target, now))
        return;
    if (kind == StuffProto::kKindOptic) {
        // The click counts as handled even when it comes during a hold or a walk. The mode then
        // stays active, so the player can simply click again.
        if (now > m_holdUntil && !IsWalking()) {
            SendBattleAction521(selectedUnitId, cursorCell, actionItemId);
            SetActionMode(kModeNone, 0);
        }
        return;
    }
    if (medkit) {
        if (now > m_holdUntil && !IsWalking()) {
            // The item is looked up again at click time because the request needs the id of a
            // concrete item, while the mode remembers only its prototype. If the last one is gone,
            // nothing is sent and the mode still ends.
            const IntrusivePtr<Stuff> item = actor->container ? actor->container->FindByProtoId(actionItemId) : nullptr;
            if (item)
                SendBattleAction522(selectedUnitId, UnitId(*target), item->id);
            SetActionMode(kModeNone, 0);
        }
        return;
    }
    if (actorOwn && OpenChestOrDoor(cell, *actor))
        return;
    // Without ctrl, other mates were already selected above, so what arrives here is a click on
    // the actor's own cell. With ctrl held, a mate who is not adjacent opens too.
    if (IsStandingMate(target) && (!IsAdjacent(cell, actorCell) || cell == actorCell)) {
        OpenUnitInventory(UnitId(*target));
        return;
    }
    // pathInReach must belong to the cell under the click, since StartWalk does not check the
    // length of the route again. routeManager is tested here because StartWalk uses it without a
    // null check.
    if (actorOwn && routeManager && !IsWalking() && now > m_holdUntil && pathInReach)
        StartWalk(cell);
}

// Returns true when the click is used up, even if level, distance or points refused the request.
// The mode then stays on for another try. False lets PerformAction treat the click as an ordinary
// one, for example when teleport is active but no second mate was hit.
bool BattleController::PerformClanFeature(
    const CellPoint& cell, const IntrusivePtr<GameUnit>& selected, const IntrusivePtr<GameUnit>& target)
{
    if (actionMode == kModeSatellite) {
        if (GetClanFeatureLevel(turnPlayerId, ClanFeatures::kSatellite) > 0) {
            SendBattleAction527(kSatelliteRequest, 0, 0, cell);
            SetActionMode(kModeNone, 0);
        }
        return true;
    }
    if (actionMode != kModeTeleport && actionMode != kModeVampirism)
        return false;
    if (!selected || !target || selected == target || !IsStandingMate(selected) || !IsStandingMate(target))
        return false;
    const float dist = Distance(selected->GetPosition(), target->GetPosition());
    const int8_t ap = selected->GetActionPoints(GameUnit::kPointsCommon);
    if (actionMode == kModeTeleport) {
        const int8_t level = GetClanFeatureLevel(turnPlayerId, ClanFeatures::kTeleport);
        // Reach is capped by both the feature level and the action points, so a unit with 4 points
        // cannot span more than 4.0 cells at any level.
        const float reach = std::min(static_cast<float>(level) + kTeleportExtraReach, static_cast<float>(ap));
        const IntrusivePtr<PlayerItem> own = turnManager ? turnManager->FindPlayer(turnPlayerId) : nullptr;
        const int16_t bonus = own ? own->clanFeatures.GetBonus(ClanFeatures::kTeleport) : int16_t { 0 };
        // The cost is the distance cut to whole cells, but at least the feature's bonus. At
        // distance 3.6 with a bonus of 5, the cut gives 3 and the need is 5, so a unit with 4
        // points is refused although its reach might allow the jump.
        const auto need = std::max(static_cast<int16_t>(dist), bonus);
        if (level > 0 && dist <= reach && need <= ap) {
            SendBattleAction527(kTeleportRequest, UnitId(*selected), UnitId(*target), CellPoint(0, 0));
            SetActionMode(kModeNone, 0);
        }
        return true;
    }
    // One wounded unit of the pair is enough, and it does not matter which of the two it is.
    const bool wounded = selected->NeedsHealing() || target->NeedsHealing();
    if (GetClanFeatureLevel(turnPlayerId, ClanFeatures::kVampirism) > 0 && dist <= kVampirismReach && wounded) {
        SendBattleAction527(kVampirismRequest, UnitId(*selected), UnitId(*target), CellPoint(0, 0));
        SetActionMode(kModeNone, 0);
    }
    return true;
}

// False means there was nothing to attack, or a hold or walk is in progress, and the caller goes
// on. Once a target qualifies the result is true and the mode is reset, even if range, points or
// ammunition stop the request. This keeps a failed shot from turning into a walk towards the
// target.
bool BattleController::PerformAttack(
    const CellPoint& cell, const GameUnit& actor, bool ctrl, const IntrusivePtr<GameUnit>& target, int64_t now)
{
    const IntrusivePtr<Map> map = visualMap ? visualMap->GetMap() : nullptr;
    const bool hasTraps = trapManager && !trapManager->GetTrapsAt(cell, static_cast<int16_t>(ctrl ? -1 : ownTeam)).empty();
    const bool hasObject = map && map->FindItemAt(cell, MapObjectProto::kTypeDestructible, false);
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    // Ctrl widens the choice to units that are not enemies, but only for a player whose flags
    // include one of kAnyTargetFlags.
    const bool anyTarget = ctrl && target && own && (own->flags & kAnyTargetFlags) != 0;
    const bool enemy = target && target->relation == GameUnit::kRelationEnemy;
    // Area attack needs no target at all, so an empty cell will do. The other modes need a trap, a
    // destructible object or a unit that qualifies.
    const bool attackable = actionMode == kModeAreaAttack || hasTraps || hasObject || enemy || anyTarget;
    if (!attackable || now <= m_holdUntil || IsWalking())
        return false;
    const IntrusivePtr<Stuff> weapon = GetActionWeapon(actor);
    if (weapon) {
        const bool inRange = weapon->IsInRange(Distance(actor.GetPosition(), cell), &actor.bonus);
        const bool affordable = weapon->GetApCost(&actor.bonus) <= actor.GetActionPoints(GameUnit::kPointsCommon);
        // A weapon that uses no ammunition per shot counts as loaded. Otherwise a single matching
        // round is enough for this check.
        const bool loaded = weapon->GetAmmoPerShot() == 0 || CountAmmo(actor, weapon) > 0;
        if (inRange && affordable && loaded)
            SendBattleAction520(selectedUnitId, cursorCell, actionItemId, AimFlagsFor(armedClanFeature));
    }
    SetActionMode(kModeNone, 0);
    return true;
}

// The container is tried first and the door second. True means the click was used, including when
// only a refusal was shown. Too few action points give false, so the click can still become a
// walk.
bool BattleController::OpenChestOrDoor(const CellPoint& cell, const GameUnit& actor)
{
    const IntrusivePtr<Map> map = visualMap ? visualMap->GetMap() : nullptr;
    if (!map)
        return false;
    const CellPoint actorCell = actor.GetPosition();
    const int8_t ap = actor.GetActionPoints(GameUnit::kPointsCommon);
    const IntrusivePtr<MapItem> chest
        = IsAdjacent(cell, actorCell) ? map->FindItemAt(cell, MapObjectProto::kTypeContainer, false) : nullptr;
    // A chest can be opened from a neighbouring cell, but a bag only by a unit standing on it. A
    // bag beside the unit is passed over, which leaves its cell free to walk to.
    if (chest && ap >= actor.GetActionCost(GameUnit::kActionOpenBag) && (!chest->IsBag() || chest->cell == actorCell)) {
        int32_t keys = 0;
        const bool hasKey = actor.container && actor.container->CountProto(kChestKeyProto, keys) > 0;
        if (chest->GetChestKind() != 0 && chest->GetState() == kLockedChestState && !hasKey) {
            ShowRefusal("hint.chest_fail", chest->cell);
        } else {
            wayPointWalker = nullptr;
            SendBattleAction515(selectedUnitId, chest->id);
        }
        return true;
    }
    const IntrusivePtr<MapItem> door = map->FindItemAt(cell, MapObjectProto::kTypeDoor, true);
    // The door found for a cell may have a different cell of its own, so being next to either one
    // is close enough.
    if (!door || !(IsAdjacent(door->cell, actorCell) || IsAdjacent(cell, actorCell))
        || ap < actor.GetActionCost(GameUnit::kActionUseItem))
        return false;
    // A container or a living unit in the doorway blocks the door, and the player gets the refusal
    // text instead of a request.
    const bool blocked = map->FindItemAt(door->cell, MapObjectProto::kTypeContainer, false)
        || (unitManager && unitManager->FindLivingUnitAt(door->cell));
    if (door->enabled && !blocked) {
        wayPointWalker = nullptr;
        SendBattleAction514(selectedUnitId, door->cell);
    } else {
        ShowRefusal("hint.action_fail", door->cell);
    }
    return true;
}

// The caller must make sure that routeManager is set. A route to a blocked cell gets that cell
// appended when it holds a chest or an enabled door, and interactAtEnd tells the walker that its
// last point is something to use, not to stand on. Bags are left out because they are opened from
// their own cell.
void BattleController::StartWalk(const CellPoint& cell)
{
    std::vector<CellPoint> path = routeManager->GetPath(cell, false);
    bool interact = false;
    const IntrusivePtr<Map> map = visualMap ? visualMap->GetMap() : nullptr;
    if (map && routeManager->IsBlocked(cell) && path.size() > 1) {
        const IntrusivePtr<MapItem> chest = map->FindItemAt(cell, MapObjectProto::kTypeContainer, false);
        const IntrusivePtr<MapItem> door = map->FindItemAt(cell, MapObjectProto::kTypeDoor, true);
        interact = (chest && !chest->IsBag()) || (door && door->enabled);
        if (interact)
            path.push_back(cell);
    }
    auto walker = MakeCounted<UnitWayPointManager>(path);
    walker->interactAtEnd = interact;
    // The walker is stored before its first step, so code reached from Step already finds it in
    // wayPointWalker.
    wayPointWalker = walker;
    walker->Step();
}

// The hold is applied even if no text block could be built, so a refusal delays what follows in
// the same way with or without its label.
void BattleController::ShowRefusal(const char* key, const CellPoint& cell)
{
    auto label = MakeCounted<SceneNode>();
    const std::string text = LanguageResources::Instance()->GetText(key);
    if (BuildTextBlock(text, label, kRefusalFont, kRefusalColour, kRefusalShadow, kRefusalShadowColour))
        MapView::Instance()->AnimateFadingLabel(label, 0, cell);
    HoldReplay(kRefusedActionHoldMs);
}

// Gives the weapon that range, cost and ammunition are judged by. The equipped weapon serves
// unless another weapon prototype is armed, such as a grenade from the bag. For that a temporary
// object is built from the prototype alone. It is not the carried item, so its id must not go into
// a request.
IntrusivePtr<Stuff> BattleController::GetActionWeapon(const GameUnit& unit) const
{
    IntrusivePtr<Stuff> weapon = unit.GetWeapon(Unit::kSlotFirstWeapon);
    const IntrusivePtr<StuffProto> proto
        = actionItemId != 0 ? PrototypeRepository::Instance()->FindStuff(actionItemId) : nullptr;
    if (KindOf(proto) != StuffProto::kKindWeapon || (weapon && weapon->protoId == actionItemId))
        return weapon;
    auto other = MakeCounted<StuffWeapon>();
    other->SetPrototype(actionItemId);
    return other;
}

// Counts only the prototype of the ammunition that FindAmmoFor picks, not the sum over several
// fitting kinds. No container or no fitting ammunition gives 0.
int32_t BattleController::CountAmmo(const GameUnit& unit, const IntrusivePtr<Stuff>& weapon)
{
    const IntrusivePtr<Stuff> ammo = unit.container ? unit.container->FindAmmoFor(weapon) : nullptr;
    int32_t total = 0;
    if (ammo)
        unit.container->CountProto(ammo->protoId, total);
    return total;
}

// Passing item 0 arms the selected unit's first weapon, so SetActionMode(kModeNone, 0) returns to
// the normal attack. Passing an item with kModeNone keeps that item armed without a special mode,
// which is how UseItem arms a bayonet. Entering any mode removes the exchange buttons, and leaving
// it tries to rebuild them.
void BattleController::SetActionMode(int32_t mode, uint16_t itemId)
{
    Probe("SetActionMode", { mode, itemId });
    ShowExchangeButton(mode != kModeNone);
    actionMode = mode;
    if (mode != kModeNone)
        LockActions(kModeLockMs);
    // Pet command leaves before the item is touched, so actionItemId keeps its earlier value until
    // the mode ends.
    if (mode == kModePetCommand)
        return;
    UpdateCursorCell(cursorCell, true);
    actionItemId = 0;
    if (!IsOwnUnit(selectedUnitId) && mode != kModeSatellite)
        return;
    // These modes work on units or a cell, so no item stays armed and a click cannot fall through
    // to an attack.
    if (mode == kModeTeleport || mode == kModeVampirism || mode == kModeSatellite)
        return;
    const IntrusivePtr<GameUnit> unit = FindLivingUnit(selectedUnitId);
    if (!unit || itemId != 0) {
        actionItemId = itemId;
        return;
    }
    const IntrusivePtr<Stuff> weapon = unit->GetWeapon(Unit::kSlotFirstWeapon);
    actionItemId = weapon ? weapon->protoId : uint16_t { 0 };
}

// Depending on the item this sends a request at once or only arms a mode for the next map click,
// and true covers both. Upgrades fitted to the weapon are tried first, because they need not be in
// the container where the search below looks.
bool BattleController::UseItem(uint16_t itemId, bool pickTarget)
{
    const IntrusivePtr<GameUnit> unit = FindLivingUnit(selectedUnitId);
    if (!unit || itemId == 0 || !IsOwnTurn())
        return false;
    const IntrusivePtr<StuffProto> proto = PrototypeRepository::Instance()->FindStuff(itemId);
    if (!proto)
        return false;
    const int8_t ap = unit->GetActionPoints(GameUnit::kPointsCommon);
    const IntrusivePtr<Stuff> weapon = unit->GetWeapon(Unit::kSlotFirstWeapon);
    if (ap >= proto->ap && weapon) {
        const std::pair<int32_t, int32_t> upgrades[]
            = { { kOpticSlot, kModeUseItem }, { kBayonetSlot, kModeNone }, { kLauncherSlot, kModeAreaAttack } };
        // The slot decides the mode: an optic waits for a cell to view, a launcher for an area
        // target, and a bayonet strikes in the normal mode with its own prototype armed.
        for (const auto& [slot, mode] : upgrades) {
            if (weapon->GetInstalledUpgrade(slot) == itemId) {
                SetActionMode(mode, itemId);
                return true;
            }
        }
    }
    const IntrusivePtr<Stuff> item = unit->container ? unit->container->FindByProtoId(itemId) : nullptr;
    if (!item || item->GetApCost(&unit->bonus) > ap)
        return false;
    switch (proto->GetKind()) {
    case StuffProto::kKindOptic:
        SetActionMode(kModeUseItem, itemId);
        return true;
    case StuffProto::kKindMedkit:
        // A wounded unit heals itself at once unless the caller asks to pick a target. A healthy
        // one goes to target choice.
        if (!pickTarget && unit->NeedsHealing())
            return SendBattleAction522(selectedUnitId, selectedUnitId, item->id);
        SetActionMode(kModeMedkit, itemId);
        return true;
    case StuffProto::kKindTrap: {
        TrapManager::TrapList traps;
        if (trapManager)
            trapManager->GetTraps(traps);
        // The trap goes to the unit's own cell, so spacing is measured from there. An own trap on
        // a diagonal neighbour at 1.414 refuses it, while one two cells away at 2.0 does not.
        const bool crowded = std::ranges::any_of(traps, [this, &unit](const IntrusivePtr<GameTrap>& trap) {
            return trap->GetTeam() == ownTeam && Distance(trap->GetPosition(), unit->GetPosition()) < kTrapSpacing;
        });
        if (crowded) {
            ShowRefusal("hint.action_planttrap_err", unit->GetPosition());
            return false;
        }
        return SendPlantTrap(selectedUnitId, item->id);
    }
    case StuffProto::kKindWeapon:
        if (item->GetWeaponType() != WeaponProto::kClassGrenade
            || unit->bonus.features[kFeatureGrenadeInventory] == 0)
            return false;
        SetActionMode(kModeAreaAttack, itemId);
        return true;
    default:
        return false;
    }
}

bool BattleController::EnterSplashAttackMode()
{
    const IntrusivePtr<GameUnit> unit = FindLivingUnit(selectedUnitId);
    if (!unit || !IsOwnTurn())
        return false;
    const IntrusivePtr<Stuff> weapon = unit->GetWeapon(Unit::kSlotFirstWeapon);
    if (!weapon || !weapon->IsSplashWeapon())
        return false;
    // Item 0 makes SetActionMode arm the first weapon, the same one whose splash was just checked.
    SetActionMode(kModeAreaAttack, 0);
    return true;
}

// Any active mode is cancelled, not only the pet command. Entering sends the cell (-1, -1) first,
// and the real cell follows from PerformAction on the next click. Once the command count is used
// up, the button is disabled and no mode starts.
void BattleController::TogglePetCommandMode()
{
    if (actionMode != kModeNone) {
        SetActionMode(kModeNone, 0);
        return;
    }
    if (petCommandCount >= kMaxPetCommands) {
        if (gameScreen && gameScreen->petButton)
            gameScreen->petButton->SetEnabled(false);
        return;
    }
    SendBattleAction526(CellPoint(-1, -1));
    SetActionMode(kModePetCommand, 0);
}

// Returns whether the cell is marked as free. An unchanged cell is answered from the marker's
// visibility, so callers pass force when the battle changed under a resting cursor. A negative x
// means the cursor is off the map, which clears the path preview and stops before any screen
// position is worked out.
bool BattleController::UpdateCursorCell(const CellPoint& cell, bool force)
{
    if (cell == cursorCell && !force)
        return selectionNode && selectionNode->IsVisible();
    // The cursor's map marker, and how far the cell marker stands below the cell's map point.
    constexpr float kCursorMarkerKey = -1.0f;
    constexpr float kSelectionRise = 0.01f;
    cursorCell = cell;
    const bool marked = IsCellFree(cell);
    ShowShotZone(nullptr, cell, nullptr, false);
    if (const IntrusivePtr<Map> map = visualMap ? visualMap->GetMap() : nullptr) {
        // A marker cannot stand off the map; an unmarked cell withdraws it.
        if (marked)
            map->SetMarker(cell, kCursorMarkerKey, 0);
        else
            map->RemoveMarker(kCursorMarkerKey);
        visualMap->Refresh();
    }
    if (cell.x < 0) {
        UpdatePathPreview(0);
        return false;
    }
    const int64_t now = GameNow();
    if (selectionNode) {
        selectionNode->SetVisible(marked, true, true);
        const Vector3 point = MapView::Instance()->CellToScreen(cell, false);
        selectionNode->SetPosition(point.x, point.y + kSelectionRise, selectionNode->GetPosition().z);
    }
    // Force overrides the hold for the mouse handling but not for the walk preview below, which
    // stays off until the hold is over.
    if ((now > m_holdUntil || force) && !IsWalking())
        OnMapMouse();
    if (IsOwnUnit(selectedUnitId) && IsOwnTurn() && now > m_holdUntil)
        PreviewHoveredWalk(cell);
    return marked;
}

// Old buttons are detached before any check, so each early return leaves none behind and
// removeOnly needs no code of its own. Returns true if at least one button was made.
bool BattleController::ShowExchangeButton(bool removeOnly)
{
    for (IntrusivePtr<GUIComponent>& button : exchangeButtons) {
        if (button && button->GetParent())
            button->GetParent()->RemoveChild(button);
        button = nullptr;
    }
    if (!IsOwnTurn() || selectedUnitId == 0 || removeOnly || GameNow() < m_holdUntil || !gameScreen || !unitManager)
        return false;
    const IntrusivePtr<GameUnit> selected = FindLivingUnit(selectedUnitId);
    if (!selected
        || selected->GetActionPoints(GameUnit::kPointsCommon) < selected->GetActionCost(GameUnit::kActionExchange))
        return false;
    const IntrusivePtr<GUIComponent> root = gameScreen->GetRootComponent();
    if (!root)
        return false;
    const IntrusivePtr<GameUnit> walking = wayPointWalker ? wayPointWalker->unit : nullptr;
    GameUnitManager::UnitList mates;
    unitManager->GetPlayerUnits(turnPlayerId, mates);
    size_t made = 0;
    for (const IntrusivePtr<GameUnit>& mate : mates) {
        const IntrusivePtr<SceneNode> figure = mate->visual ? mate->visual->GetNode() : nullptr;
        // exchangeButtons has a fixed number of places, and further mates get no button once it is
        // full.
        if (made == exchangeButtons.size())
            break;
        if (mate == selected || !figure || !mate->unit || !IsAdjacent(mate->GetPosition(), selected->GetPosition()))
            continue;
        if (IsWalking() && (walking == mate || walking == selected))
            continue;
        // One side must carry something, since two empty units have nothing to exchange.
        if (ItemCount(*mate) == 0 && ItemCount(*selected) == 0)
            continue;
        const IntrusivePtr<SceneNode> look = NodeTemplateCache::Instance()->Spawn(kExchangeButtonTemplate, 0);
        IntrusivePtr<GUIComponent> button = GUIComponent::ConstructChild(*root, look, GUIComponent::kTypeButton);
        button->SetWidth(kExchangeButtonSize);
        button->SetHeight(kExchangeButtonSize);
        button->SetPositionVec(kExchangeButtonPosition);
        button->SetHint(LanguageResources::Instance()->GetText("hint.exchange_items"));
        button->SetCaption(kExchangeButtonCaption);
        // The tag carries the mate's slot in the client's unit list, not its id. OnExchangeButton
        // turns it back into an id.
        button->SetTag(GameClient::Instance()->GetUnitSlot(mate->unit->unitId));
        button->SetHandler(GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) {
            if (clicked)
                OnExchangeButton(*clicked);
        });
        // Tied to the mate's figure, the fixed offset places the button relative to that unit
        // instead of the screen.
        button->SetParentNode(figure);
        exchangeButtons[made++] = button;
    }
    return made != 0;
}

// The slot is checked again at click time because the unit list may differ from the one the button
// was built from. Nothing is sent while either of the two units is walking, as they may no longer
// be adjacent. The request is the one used for chests, with the mate's id in place of the chest's.
void BattleController::OnExchangeButton(const GUIComponent& button)
{
    const int64_t slot = button.GetTag();
    const auto& units = GameClient::Instance()->units;
    if (slot < 0 || slot >= static_cast<int64_t>(units.size()) || !units[static_cast<size_t>(slot)])
        return;
    const int64_t mateId = units[static_cast<size_t>(slot)]->unitId;
    const IntrusivePtr<GameUnit> walking = wayPointWalker ? wayPointWalker->unit : nullptr;
    if (walking && walking->unit && (walking->unit->unitId == selectedUnitId || walking->unit->unitId == mateId))
        return;
    SendBattleAction515(selectedUnitId, mateId);
}
