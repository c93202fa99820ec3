/*
 * Works out which candidates a shot hits. FilterShotZone first lets the map move the target to the
 * impact cell, then gives each candidate on the map its distance and hit chance, and
 * AddsToShotZone decides by splash radius, single cell or sector. This order matters: direction
 * and splash centre come from the moved target, and the zone test reads the stored distance.
 */
#include "model/world/ShotZone.h"

#include "core/util/Vector2.h"
#include "model/world/Map.h"
#include "model/world/UnitStatusBlock.h"
#include "rules/Stuff.h"
#include "rules/WeaponProto.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kNoSector = 0.01f;
constexpr float kLineReach = 1000.0f;
constexpr int32_t kThresholdSplash = 1;
constexpr int32_t kThresholdEnergy = 4;
constexpr int32_t kThresholdBullet = 3;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kPi = std::numbers::pi_v<float>;

float AngleOf(const CellPoint& vector)
{
    return Vector2(static_cast<float>(vector.x), static_cast<float>(vector.y)).GetAngle();
}

// Into -pi .. pi.
float WrapAngle(float angle)
{
    // Whole turns go first, then at most one more step brings the rest into range: 6.0 becomes
    // about -0.28. Without it, two close directions on either side of the jump in angle would seem
    // far apart.
    while (angle > kTwoPi)
        angle -= kTwoPi;
    while (angle < -kTwoPi)
        angle += kTwoPi;
    if (angle > kPi)
        angle -= kTwoPi;
    if (angle < -kPi)
        angle += kTwoPi;
    return angle;
}

bool AddsToShotZone(const Stuff& weapon, const ShotTarget& candidate, const CellPoint& shooter,
    const CellPoint& target, Map& map, float direction, const StatBonus* bonus)
{
    if (weapon.IsSplashWeapon()) {
        const float radius = weapon.GetWeaponProto()->splashradius;
        return (candidate.cell - target).Length() <= radius;
    }
    const float angle = weapon.GetShotAngle();
    // Without a sector just the target cell counts, and this is the one branch that also demands
    // the minimum distance.
    if (angle < kNoSector) {
        return candidate.cell == target && weapon.GetMinDistance(bonus) <= candidate.distance
            && candidate.distance <= weapon.GetMaxDistance(bonus);
    }
    if (candidate.cell == shooter || candidate.distance > weapon.GetMaxDistance(bonus)
        || !HasLineOfFire(weapon, shooter, candidate.cell, map, nullptr))
        return false;
    const float delta = WrapAngle(direction - AngleOf(candidate.cell - shooter));
    // Half the sector lies on each side of the direction: an angle of 1.0 admits differences up to
    // 0.5.
    if (std::fabs(delta) > angle * 0.5f)
        return false;
    if (candidate.kind == ShotTarget::kKindTrap)
        return candidate.cell == target;
    return candidate.kind == ShotTarget::kKindUnit || candidate.kind == ShotTarget::kKindMapObject;
}

}

bool HasLineOfFire(const Stuff& weapon, const CellPoint& from, const CellPoint& to, Map& map, CellPoint* blockingCell)
{
    if (weapon.IsSplashWeapon() || weapon.GetWeaponType() == WeaponProto::kClassEnergy)
        return true;
    return map.IsLineFree(from, to, kLineReach, kThresholdBullet, blockingCell, false);
}

bool FilterShotZone(const Stuff& weapon, const CellPoint& shooter, CellPoint* target,
    std::vector<ShotTarget>& candidates, Map& map, const StatBonus* bonus, const UnitStatusBlock* effects)
{
    const bool splash = weapon.IsSplashWeapon();
    int32_t threshold = splash ? kThresholdSplash : kThresholdBullet;
    // Energy is tested last, so its threshold also replaces the splash one.
    if (weapon.GetWeaponType() == WeaponProto::kClassEnergy)
        threshold = kThresholdEnergy;
    map.IsLineFree(shooter, *target, kLineReach, threshold, target, true);
    const float nearest = weapon.GetMinDistance(bonus);
    const float farthest = weapon.GetMaxDistance(bonus);
    const float blindness = effects ? effects->blindness : 0.0f;
    const float direction = AngleOf(*target - shooter);
    std::vector<ShotTarget> kept;
    for (ShotTarget& candidate : candidates) {
        if (!map.IsInBounds(candidate.cell))
            continue;
        float distance = (candidate.cell - shooter).Length();
        // Splash membership depends on the distance to the target, not to the shooter, so a
        // candidate outside the weapon's range can still be kept; its hit chance is then taken at
        // the minimum distance.
        if (splash && (distance < nearest || distance > farthest))
            distance = nearest;
        candidate.distance = distance;
        candidate.hitChance = weapon.GetAccuracyAt(distance, bonus, blindness);
        if (AddsToShotZone(weapon, candidate, shooter, *target, map, direction, bonus))
            kept.push_back(candidate);
    }
    candidates = std::move(kept);
    return true;
}
