/*
 * Plays back one shot on the battle map: the charge for it when the player's own unit fires, then
 * muzzle, flight, impact, sounds, flash, notices and startled birds. OnShotResult is the entry and
 * calls the helpers in order, payment first, since it can still call the shot off. One value in
 * milliseconds, hold, ties the rest together: it starts at a default, is replaced for grenades,
 * rockets and mines, and then delays the flash and the notices and sets how long the replay waits.
 * Most pictures depend on whether the player sees the start or the target cell; payment does not.
 */
#include "battle/control/BattleController.h"

#include "battle/view/MapView.h"
#include "battle/view/StatusLabel.h"
#include "battle/view/VisualUnit.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "core/util/MathHelpers.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/TextBlock.h"
#include "media/ShadowPlacement.h"
#include "media/SceneGraph.h"
#include "rules/PrototypeRepository.h"
#include "rules/WeaponProto.h"
#include "sound/SoundRepository.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

namespace {

// Effect file names per weapon type.
constexpr std::array<const char*, 11> kShotTypeNames = { "melee", "pistol", "shotgun", "submachinegun",
    "assaultrifle", "sniperrifle", "grenade", "rocketlauncher", "heavygun", "energy", "mine" };
constexpr int32_t kShotTypeMelee = 0;

// Bits of a shot's flags.
constexpr uint16_t kShotSilenced = 0x01;
constexpr uint16_t kShotKnockOut = 0x02;
constexpr uint16_t kShotKamikaze = 0x04;
constexpr uint16_t kShotWeaponBroke = 0x08;
constexpr uint16_t kShotConcentration = 0x10;
constexpr uint16_t kShotRetaliation = 0x20;
constexpr uint16_t kShotMarauder = 0x40;

constexpr const char* kShotWarningColours = "#{!0xFFFF2200!0xFFFF2200!0xFFFFFF00!0xFFFFFF00}";
constexpr const char* kShotKillerColours = "#{!0xFFFF22FF!0xFFFF22FF!0xFFFFFFFF!0xFFFFFFFF}";

constexpr const char* kOutOfAmmoEffect = "/-object/status/eff_out_of_ammo.xml";
constexpr const char* kKillerEffect = "/-object/status/eff_killer.xml";
constexpr const char* kBrokenWeaponEffect = "/-object/status/eff_broken_weapon.xml";
constexpr const char* kClanBonusEffect = "/-object/status/eff_restore.xml";
constexpr const char* kMineSplash = "/-object/effect/splash-trap.xml";
constexpr const char* kProjectileSplash = "/-object/effect/splash.xml";
constexpr const char* kDefaultBullet = "/-object/effect/shot/rocketlauncher-bullet.xml";
constexpr const char* kRocketTrail = "/-object/effect/shot/grenade-cloud.xml";
constexpr const char* kWeaponBrokenSound = "/sound/weaponbroken.ogg";
constexpr const char* kClanBonusSound = "/sound/bonus1.ogg";
constexpr const char* kKnockOutSound = "/sound/damage_critical.ogg";

constexpr int32_t kShotFeatureGrenadeInventory = 7;
constexpr int32_t kShotEffectLayer = 4;
constexpr int32_t kShotSpotLayer = 6;
constexpr int32_t kShotFlashLayer = 20;
constexpr int32_t kShotPoseAction = 2;
constexpr int32_t kCoverHitFirstDelay = 100;
constexpr int32_t kCoverHitStep = 20;
constexpr int32_t kOutOfAmmoDelay = 300;
constexpr int32_t kMineHoldMs = 500;
constexpr int64_t kMuzzleLifetime = 500;
constexpr int64_t kShakeMs = 300;
constexpr int64_t kShakePeriod = 10;
// Both times count from the moment of impact, not from each other, so the flash takes 100 ms to
// reach white and the remaining 700 ms to fade.
constexpr int64_t kFlashRiseMs = 100;
constexpr int64_t kFlashFadeMs = 800;
constexpr float kFlashBlindThreshold = 0.01f;
constexpr uint32_t kFlashClear = 0x00FFFFFF;
constexpr uint32_t kFlashWhite = 0xFFFFFFFF;
// Six points make five intervals; the literal 5 in ShowShotEffects is this number minus one and
// has to change with it.
constexpr int32_t kProjectileFrames = 6;
constexpr float kProjectileDepth = -10.0f;
constexpr float kProjectileFrameDepth = -10000.0f;
constexpr int32_t kDamageBlindIndex = 4;
// A projectile's flight time per cell.
constexpr int32_t kGrenadeMsPerCell = 120;
constexpr int32_t kRocketMsPerCell = 60;

const WeaponProto* ShotProtoOf(const Stuff& item)
{
    return dynamic_cast<const WeaponProto*>(item.GetPrototype().Get());
}

// The file of a weapon type's effect; empty for a type outside the table.
std::string ShotEffectPath(int32_t type, const char* kind)
{
    // OnShotResult uses -1 for an unknown prototype; this check keeps it from becoming a huge
    // array index.
    if (type < 0 || type >= static_cast<int32_t>(kShotTypeNames.size()))
        return "";
    return std::string("/-object/effect/shot/") + kShotTypeNames[static_cast<size_t>(type)] + "-" + kind + ".xml";
}

bool IsSeenCell(const IntrusivePtr<Matrix<int32_t>>& visibility, const CellPoint& cell)
{
    return visibility && visibility->IsInsidePoint(cell) && visibility->At(cell.x, cell.y) != 0;
}

// Shakes the map root from the moment on for a while.
void ShakeMapRoot(int64_t fromNow, float amplitude)
{
    const IntrusivePtr<SceneNode>& root = MapView::Instance()->GetRoot();
    if (!root)
        return;
    const int64_t begin = root->Now() + fromNow;
    root->SetNoise(true, begin, begin + kShakeMs, kShakePeriod, Vector3(amplitude, amplitude, 0), Vector2());
}

// Taken wide: cells anywhere in the 16-bit range.
double CellDistance(const CellPoint& from, const CellPoint& to)
{
    return std::hypot(static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y);
}

// Cuts the line between the cells to the part that lies over the map; false when none does.
bool ClipToMap(const Map& map, CellPoint& from, CellPoint& to)
{
    const double right = map.width - 1;
    const double bottom = map.height - 1;
    if (right < 0 || bottom < 0)
        return false;
    // The start and extent of the line are copied as doubles, so writing to from at the end does
    // not disturb the computation of to. On a false return both cells are left as they were.
    const double x0 = from.x;
    const double y0 = from.y;
    const double dx = static_cast<double>(to.x) - x0;
    const double dy = static_cast<double>(to.y) - y0;
    double enter = 0;
    double leave = 1;
    // Each edge as p * t <= q along the line.
    for (const auto& [p, q] : { std::pair { -dx, x0 }, std::pair { dx, right - x0 }, std::pair { -dy, y0 },
             std::pair { dy, bottom - y0 } }) {
        // The line runs parallel to this edge, so there is no crossing to compute and nothing to
        // divide by: it lies wholly outside when q is negative, otherwise this edge cuts nothing
        // off.
        if (p == 0) {
            if (q < 0)
                return false;
            continue;
        }
        const double t = q / p;
        // A negative p means the line comes in across this edge, a positive one that it goes out.
        // With right = 19, a line from (-5, 3) to (5, 3) has dx = 10: the left edge gives -5 / -10
        // = 0.5, the right one 24 / 10 = 2.4, so enter is 0.5, leave stays 1 and the clipped line
        // runs from (0, 3) to (5, 3).
        if (p < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
    }
    if (enter > leave)
        return false;
    const auto cellAt = [&](double t) {
        return CellPoint(static_cast<int>(std::clamp(std::round(x0 + t * dx), 0.0, right)),
            static_cast<int>(std::clamp(std::round(y0 + t * dy), 0.0, bottom)));
    };
    from = cellAt(enter);
    to = cellAt(leave);
    return true;
}

void AttachToMapRoot(const IntrusivePtr<SceneNode>& node)
{
    if (const IntrusivePtr<SceneNode>& root = MapView::Instance()->GetRoot())
        root->Attach(node);
}

} // namespace

// A null effectPath gives a label of text alone, as for the kamikaze and knock-out notices; killer
// only picks the colour prefix. The delay lets a notice wait for the impact.
void BattleController::ShowShotNotice(
    const char* effectPath, const char* key, bool killer, const CellPoint& cell, int32_t delay)
{
    Probe((std::string("ShotNotice ") + key).c_str(), { cell.x, cell.y, delay });
    IntrusivePtr<SceneNode> effect = effectPath ? NodeTemplateCache::Instance()->Spawn(effectPath, 0) : nullptr;
    const std::string text
        = std::string(killer ? kShotKillerColours : kShotWarningColours) + LanguageResources::Instance()->GetText(key);
    MapView::Instance()->AnimateRisingLabel(BuildStatusLabel("", text, "", effect), delay, cell);
}

void BattleController::ClearEnemyHintNodes()
{
    for (IntrusivePtr<SceneNode>& node : enemyHintNodes)
        KillNode(node);
    enemyHintNodes.clear();
    enemyHintsOn = false;
}

// Charges action points, ammunition and wear for a shot of the player's own unit, in that order. A
// false return means that no weapon was found to charge; nothing on the unit has changed by then,
// and OnShotResult shows nothing of the shot.
bool BattleController::PayForShot(GameUnit& unit, const ShotRecord& shot, const IntrusivePtr<Stuff>& shotItem)
{
    IntrusivePtr<Stuff> weapon = unit.GetWeapon(Unit::kSlotFirstWeapon);
    bool upgradeShot = false;
    // The record may name an upgrade fitted to the weapon instead of the weapon itself, so upgrade
    // slots 3 and 2 are compared too. The cost then comes from the fired item without the unit's
    // bonus.
    if (weapon && weapon->protoId != shot.weaponProtoId) {
        upgradeShot = weapon->GetInstalledUpgrade(3) == shot.weaponProtoId
            || weapon->GetInstalledUpgrade(2) == shot.weaponProtoId;
    }
    // With the grenade feature a grenade need not be in the first slot: it is looked up in the
    // container by prototype, and from here on weapon is that grenade, or null when there is none.
    if ((!weapon || weapon->protoId != shot.weaponProtoId) && shotItem->GetWeaponType() == WeaponProto::kClassGrenade
        && unit.bonus.features[kShotFeatureGrenadeInventory] != 0)
        weapon = unit.container ? unit.container->FindByProtoId(shot.weaponProtoId) : nullptr;
    if (!weapon)
        return false;
    const int16_t cost = upgradeShot ? shotItem->GetApCost(nullptr) : weapon->GetApCost(&unit.bonus);
    // A negative cost is lifted to 0 first, because the cast would turn -1 into 65535 points.
    unit.SpendActionPoints(static_cast<uint16_t>(std::max<int16_t>(cost, 0)), false);

    GameContainer* container = unit.container.Get();
    // An unknown prototype takes no ammunition and tells nothing about what is left.
    IntrusivePtr<Stuff> stack
        = shot.itemId != 0 && container && shotItem->GetPrototype() ? container->FindById(shot.itemId) : nullptr;
    if (stack) {
        int32_t left = shotItem->GetAmmoPerShot();
        // The demand may run over several stacks of one prototype. With 3 rounds per shot and
        // stacks of 2 and 5, the first gives 2 and is removed, the next one found gives 1 and
        // keeps 4. When no further stack turns up, the loop ends and the rest is dropped.
        while (left > 0 && stack) {
            const int32_t take = std::min<int32_t>(stack->count, left);
            stack->count = static_cast<int16_t>(stack->count - take);
            left -= take;
            if (stack->count <= 0) {
                const uint16_t protoId = stack->protoId;
                container->RemoveStuff(stack->id);
                stack = container->FindByProtoId(protoId);
            }
        }
        if (!container->FindAmmoFor(shotItem))
            ShowShotNotice(kOutOfAmmoEffect, "Message.OutOfAmmo", false, unit.cell, kOutOfAmmoDelay);
    }

    if (weapon->Wears()) {
        weapon->Wear(1);
        if (weapon->IsBroken() && container) {
            container->RemoveStuff(weapon->id);
            if (unit.unit && unit.unit->equipSlots[Unit::kSlotFirstWeapon] == weapon->id) {
                // The second weapon moves up, so the unit still has one in its first slot after
                // the other broke. An item that was not in the first slot, such as a grenade from
                // the container, leaves both slots alone.
                unit.unit->equipSlots[Unit::kSlotFirstWeapon] = unit.unit->equipSlots[Unit::kSlotSecondWeapon];
                unit.unit->equipSlots[Unit::kSlotSecondWeapon] = 0;
            }
        }
    }
    if (unit.unit && unit.unit->unitId == selectedUnitId) {
        if (gameScreen)
            gameScreen->RefreshUnitPanel(unitManager->FindUnit(unit.unit->unitId));
        RefreshItemScreen();
    }
    SetActionMode(kModeNone, 0);
    ClearEnemyHintNodes();
    return true;
}

// Turns the figure toward the target, even for an unknown type; such a type then stops at the
// empty path, before an effect is made.
void BattleController::ShowMuzzle(GameUnit& unit, const CellPoint& to, int32_t type)
{
    MapView* view = MapView::Instance();
    if (VisualUnit* figure = dynamic_cast<VisualUnit*>(unit.visual.Get()))
        figure->SetPose(FacePose { CellOffsetToDirection(to - unit.cell), kShotPoseAction });
    const Vector3 a = view->CellToScreen(unit.cell, false);
    const Vector3 b = view->CellToScreen(to, false);
    const float angle = Vector2(a.x - b.x, a.y - b.y).GetAngle() + std::numbers::pi_v<float> / 2;
    const std::string particlePath = ShotEffectPath(type, "particle");
    if (particlePath.empty())
        return;
    Probe("ShotMuzzle", { type });
    auto holder = MakeCounted<SceneNode>();
    holder->SetRotation(angle, false);
    holder->SetLifetime(kMuzzleLifetime);
    IntrusivePtr<SceneNode> particle = NodeTemplateCache::Instance()->Spawn(particlePath, 0);
    if (particle)
        holder->Attach(particle);
    holder->SetLayer(kShotEffectLayer, true);
    holder->SetPosition(a.x, a.y - 40, -a.y - 50);
    AttachToMapRoot(holder);
    if (particle)
        particle->TriggerSpawn(0, false);
    if (type == WeaponProto::kClassGrenade || type == kShotTypeMelee)
        return;
    Probe("ShotSmoke", { type });
    IntrusivePtr<SceneNode> smoke = NodeTemplateCache::Instance()->Spawn(ShotEffectPath(type, "cloud"), 0);
    if (!smoke)
        return;
    // Sine and cosine of one angle give an offset exactly 40 long whichever way the shot goes; the
    // further 40 in y matches the height of the muzzle effect.
    const float ox = 40 * std::sin(angle);
    const float oy = -40 * std::cos(angle);
    smoke->SetLayer(kShotEffectLayer, true);
    smoke->SetPosition(a.x + ox, a.y + oy - 40, 5 - (a.y + 50));
    AttachToMapRoot(smoke);
    smoke->TriggerSpawn(0, false);
}

// For 5 cells a grenade takes 5 * 120 = 600 ms and a rocket 300. On a map of 31 by 41 cells the
// distance is limited to hypot(30, 40) = 50 cells, at most 3000 ms for a rocket. The cap of
// kMaxReplayHoldMs comes before the cast, so a huge distance cannot overflow the integer, even
// with no map at hand.
int32_t BattleController::FlightHoldMs(double distance, int32_t msPerCell) const
{
    // No flight takes longer than the longest on the map, corner to corner.
    if (const IntrusivePtr<Map> map = visualMap ? visualMap->GetMap() : nullptr)
        distance = std::min(distance, std::hypot(std::max(map->width - 1, 0), std::max(map->height - 1, 0)));
    return static_cast<int32_t>(std::min(distance * msPerCell, static_cast<double>(kMaxReplayHoldMs)));
}

// hold is an output: it is set from the full distance first thing, even when nothing can be drawn,
// because the caller times the flash, the notices and the replay by it. The drawn distance, which
// may be shorter, shapes the arc.
void BattleController::ShowShotEffects(
    const CellPoint& from, const CellPoint& to, const WeaponProto& prototype, int32_t& hold)
{
    const double distance = CellDistance(from, to);
    const bool grenade = prototype.weapontype == WeaponProto::kClassGrenade;
    hold = FlightHoldMs(distance, grenade ? kGrenadeMsPerCell : kRocketMsPerCell);
    // What is drawn stays on the map: the part of the flight over it, the explosion only where it lands on it.
    CellPoint drawnFrom = from;
    CellPoint drawnTo = to;
    const IntrusivePtr<Map> map = visualMap ? visualMap->GetMap() : nullptr;
    const bool drawn = !map || ClipToMap(*map, drawnFrom, drawnTo);
    const bool landsOnMap = !map || map->IsInBounds(to);
    const double drawnDistance = CellDistance(drawnFrom, drawnTo);
    float lift = -30;
    float arc = 0;
    if (grenade) {
        lift = -60;
        StuffWeapon probe;
        probe.SetPrototype(prototype.id);
        // The shortest throwing distance scales the arc: 6 drawn cells with a minimum of 3 give
        // -40 * 6 / 3 = -80, and negative y is up on the screen.
        const float minimum = probe.GetMinDistance(nullptr);
        // A grenade thrown from any distance flies flat rather than dividing by zero.
        arc = minimum > 0 ? static_cast<float>(-40 * drawnDistance / minimum) : 0;
    }
    Probe("ShotFlight", { hold, static_cast<int64_t>(std::lround(arc)) });
    MapView* view = MapView::Instance();
    const Vector3 start = view->CellToScreen(drawnFrom, false);
    const Vector3 end = view->CellToScreen(drawnTo, false);
    const Vector2 p0(start.x, start.y + lift);
    const Vector2 p1(end.x + 5, end.y);
    const Vector2 mid((p0.x + p1.x) / 2, (p0.y + p1.y) / 2 + arc);
    std::vector<float> curve;
    const bool fitted = FitPolynomial({ p0, mid, p1 }, curve) == 0 && curve.size() == 3;
    // A flight straight up or down the screen has no curve in x: it rises and falls along its way instead.
    const auto heightAt = [&](int32_t i, float x) {
        if (fitted)
            return curve[0] + curve[1] * x + curve[2] * x * x;
        const float t = static_cast<float>(i) / 5;
        return p0.y + (p1.y - p0.y) * t + arc * 4 * t * (1 - t);
    };
    const float step = (p1.x - p0.x) / 5;

    IntrusivePtr<SceneNode> projectile;
    if (drawn && prototype.bulletnode) {
        // The node belongs to the prototype, so a clone is animated and the original stays as it
        // was. A missing node, or a clone that is no SceneNode, leads to the default bullet below.
        projectile = DynamicPtrCast<SceneNode>(prototype.bulletnode->CloneTree(true));
        if (projectile)
            projectile->ShiftTime(projectile->Now(), true);
    }
    if (drawn && !projectile)
        projectile = NodeTemplateCache::Instance()->Spawn(kDefaultBullet, 0);
    if (projectile) {
        if (prototype.weapontype == WeaponProto::kClassRocketLauncher) {
            if (IntrusivePtr<SceneNode> trail = NodeTemplateCache::Instance()->Spawn(kRocketTrail, 0))
                projectile->Attach(trail);
        }
        // The timer is set before Now() is read, so the keyframe times are moments on the game
        // clock.
        projectile->SetTimer(Application::Instance()->GetGameTimer(), true, true);
        projectile->SetLifetime(hold);
        projectile->SetLayer(kShotEffectLayer, true);
        const int64_t now = projectile->Now();
        for (int32_t i = 0; i < kProjectileFrames; ++i) {
            const float x = p0.x + static_cast<float>(i) * step;
            const float y = heightAt(i, x);
            if (i == 0)
                projectile->SetPosition(x, y, kProjectileDepth);
            // With a hold of 600 the frames lie 100 ms apart, from 0 to 500; the lifetime and the
            // splash's delay run to the full 600.
            auto frame = MakeCounted<Keyframe>(now + i * (hold / kProjectileFrames));
            frame->SetPositionXYZ(x, y, kProjectileFrameDepth);
            projectile->AddKeyframe(frame);
        }
        AttachToMapRoot(projectile);
    }
    Probe("ShotPath", { drawn ? 1 : 0, drawnFrom.x, drawnFrom.y, drawnTo.x, drawnTo.y, landsOnMap ? 1 : 0 });
    // Placed at the true target and not at the clipped end: a flight cut off at the map's edge
    // ends there without an explosion, while the shake below comes in either case.
    const IntrusivePtr<SceneNode> splash
        = landsOnMap ? NodeTemplateCache::Instance()->Spawn(kProjectileSplash, 0) : IntrusivePtr<SceneNode>();
    if (splash)
        view->PlaceNode(to, splash, hold, kShotSpotLayer);
    Probe("ShotShake", { hold });
    ShakeMapRoot(hold, 6);
}

// Covers the screen with a sprite that stays transparent until the shot lands. With a hold of 600
// the keys are clear at 600, white at 700 and clear at 1400, which is also when the node's
// lifetime ends.
void BattleController::ShowBlindingFlash(int32_t hold)
{
    Probe("ShotFlash", { hold });
    auto flash = MakeCounted<SceneNode>();
    SpriteGeometry geometry;
    geometry.Init(ScreenWidth, ScreenHeight, ScreenWidth, ScreenHeight);
    geometry.anchorX = ScreenWidth / 2;
    geometry.anchorY = ScreenHeight / 2;
    geometry.SetColor(kFlashClear);
    flash->SetGeometry(geometry);
    flash->SetLayer(kShotFlashLayer, false);
    flash->SetTimer(Application::Instance()->GetGameTimer(), true, true);
    flash->SetLifetime(hold + kFlashFadeMs);
    const int64_t now = flash->Now();
    for (const auto& [at, colour] : { std::pair<int64_t, uint32_t> { hold, kFlashClear },
             std::pair<int64_t, uint32_t> { hold + kFlashRiseMs, kFlashWhite },
             std::pair<int64_t, uint32_t> { hold + kFlashFadeMs, kFlashClear } }) {
        if (at == 0)
            continue;
        auto frame = MakeCounted<Keyframe>(now + at);
        frame->SetColor(colour);
        flash->AddKeyframe(frame);
    }
    SceneGraph::Instance()->RegisterNode(flash, true, true);
}

// Returns true when the shot is played and the replay held for it, false when there is nothing to
// play: no weapon in the record, or an own unit that could not be charged. lastShot is replaced in
// both cases.
bool BattleController::OnShotResult(const ShotRecord& shot)
{
    Probe("OnShotResult", { shot.unitId, shot.from.x, shot.from.y, shot.to.x, shot.to.y, shot.weaponProtoId,
                              shot.flags, shot.extra, shot.value, shot.itemId });
    lastShot = shot;
    if (shot.weaponProtoId == 0)
        return false;
    // A temporary item with the prototype and modifications from the record, so that ammunition
    // use and upgrade cost are those of the weapon fired.
    auto shotItem = MakeCounted<StuffWeapon>();
    shotItem->SetPrototype(shot.weaponProtoId);
    shotItem->modifications = shot.weaponModifications;
    const WeaponProto* prototype = ShotProtoOf(*shotItem);
    if (!prototype)
        LogLine(LogLevelWarning) << "Shot with unknown weapon prototype " << shot.weaponProtoId;
    // An unknown prototype is only logged: payment, cover hits and notices still run with type -1,
    // while sound, flight and flash are left out.
    const int32_t type = prototype ? prototype->weapontype : -1;
    CellPoint pos(-1, -1);
    int32_t hold = static_cast<int32_t>(kShotHoldMs);
    const IntrusivePtr<GameUnit> unit = unitManager ? unitManager->FindUnit(shot.unitId) : nullptr;
    const IntrusivePtr<GameTrap> trap = !unit && trapManager ? trapManager->FindTrap(shot.unitId) : nullptr;
    const bool seenFrom = IsSeenCell(visibility, shot.from);
    const bool seenTo = IsSeenCell(visibility, shot.to);
    const bool silenced = (shot.flags & kShotSilenced) != 0;
    MapView* view = MapView::Instance();

    if (unit) {
        if (unit->relation == GameUnit::kRelationOwn && !PayForShot(*unit, shot, shotItem))
            return false;
        pos = unit->cell;
        const IntrusivePtr<Map> map = visualMap ? visualMap->GetMap() : nullptr;
        // A silenced shot from an unseen cell would give away its line by the hits on cover.
        if (map && (!silenced || seenFrom)) {
            int32_t delay = kCoverHitFirstDelay;
            for (const CellPoint& cell : map->GetBlockingCells(shot.from, shot.to, 1)) {
                Probe("ShotCoverHit", { cell.x, cell.y, delay });
                if (IntrusivePtr<SceneNode> effect = visualMap->SpawnEffectAt(cell))
                    view->PlaceNode(cell, effect, delay, kShotSpotLayer);
                delay += kCoverHitStep;
            }
        }
        if (unit->visual && seenFrom)
            ShowMuzzle(*unit, shot.to, type);
    } else if (trap) {
        pos = shot.from;
        Probe("ShotNotice Message.Trap", { shot.from.x, shot.from.y, 0 });
        auto label = MakeCounted<SceneNode>();
        if (BuildTextBlock(
                LanguageResources::Instance()->GetText("Message.Trap"), label, 1, 0xFFFFFFFF, kShadowOutline, 0xFF000000))
            view->AnimateRisingLabel(label, 0, shot.from);
    }
    if (seenTo && !IsOwnPlayerId(turnPlayerId))
        view->ScrollTo(Vector2(-view->CellToScreen(shot.to, false).x, -view->CellToScreen(shot.to, false).y), true);

    if (prototype) {
        const bool quiet = type == WeaponProto::kClassGrenade || type == kShotTypeMelee;
        // Grenades and melee are heard only when either end is seen. Other weapons are heard even
        // between two unseen cells, unless the shot is silenced.
        if (!(quiet && !seenFrom && !seenTo) && (!silenced || seenFrom || seenTo)) {
            Probe("ShotSound", { silenced ? 1 : 0 });
            prototype->PlaySound(silenced);
        }
        if (type == WeaponProto::kClassGrenade || type == WeaponProto::kClassRocketLauncher) {
            ShowShotEffects(shot.from, shot.to, *prototype, hold);
        } else if (type == WeaponProto::kClassMine) {
            if (IntrusivePtr<SceneNode> splash = NodeTemplateCache::Instance()->Spawn(kMineSplash, 0))
                view->PlaceNode(shot.to, splash, 0, kShotSpotLayer);
            hold = kMineHoldMs;
            Probe("ShotShake", { 0 });
            ShakeMapRoot(0, 5);
        }
        if (prototype->damage[kDamageBlindIndex] > kFlashBlindThreshold)
            ShowBlindingFlash(hold);
    }

    if (seenFrom) {
        if (shot.extra != 0)
            ShowShotNotice(kKillerEffect, "Message.Killer", true, pos, hold);
        if (unit) {
            if (shot.flags & kShotWeaponBroke) {
                PlaySound(kWeaponBrokenSound);
                ShowShotNotice(kBrokenWeaponEffect, "Message.BrokenWeapon", false, unit->cell, hold);
            }
            if (shot.flags & kShotKamikaze)
                ShowShotNotice(nullptr, "Message.Kamikaze", false, unit->cell, hold);
            // Several bits may be set together: flags 0x30 give both the concentration and the
            // retaliation notice. armedClanFeature is back at -1 before SelectUnit runs, so the
            // unit is selected anew without an armed feature.
            for (const auto& [bit, key] : { std::pair<uint16_t, const char*> { kShotConcentration, "Message.concentration" },
                     std::pair<uint16_t, const char*> { kShotRetaliation, "Message.retaliation" },
                     std::pair<uint16_t, const char*> { kShotMarauder, "Message.marauder" } }) {
                if ((shot.flags & bit) == 0)
                    continue;
                ShowShotNotice(kClanBonusEffect, key, false, unit->cell, hold);
                PlaySound(kClanBonusSound);
                armedClanFeature = -1;
                if (IsOwnPlayerId(turnPlayerId))
                    SelectUnit(selectedUnitId, true);
            }
        }
    }
    if (seenTo && (shot.flags & kShotKnockOut)) {
        ShowShotNotice(nullptr, "Message.KnockOut", false, shot.to, hold);
        PlaySound(kKnockOutSound);
    }
    if (birdManager) {
        if (seenFrom && type != WeaponProto::kClassGrenade && type != kShotTypeMelee && !silenced) {
            Probe("ShotBirds", { shot.from.x, shot.from.y, 3 });
            birdManager->ScareBirds(shot.from, 3);
        }
        // Independent of the check above: a loud rocket from a seen cell scares birds at both
        // ends. The landing is not tied to visibility.
        if (type == WeaponProto::kClassGrenade || type == WeaponProto::kClassRocketLauncher
            || type == WeaponProto::kClassMine) {
            Probe("ShotBirds", { shot.to.x, shot.to.y, 5 });
            birdManager->ScareBirds(shot.to, 5);
        }
    }
    HoldReplay(hold);
    return true;
}
