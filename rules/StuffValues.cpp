/*
 * Computes what an item is worth in use by combining its prototype, modifications and installed
 * parts with the bonuses of its user: damage, reach, accuracy, dispersion, ammunition, healing and
 * trap values. Results are worked out from the prototype on each call, so the methods need no
 * particular order. Weapon queries go through GetWeaponProto and give a neutral result for other
 * items. DamageAtDistance draws the most together: it takes the reach from the distance methods
 * and the base numbers from the damage methods, which rest on GetWeaponValues, and applies the
 * skill factors last. A null bonus leaves the item's own values.
 */
#include "rules/Stuff.h"

#include "rules/GameRules.h"
#include "rules/PrototypeRepository.h"
#include "rules/StatBonus.h"
#include "rules/StuffKinds.h"

#include <algorithm>
#include <cmath>

namespace {

// Skill actions.
enum ESkillAction : int32_t {
    // These numbers go to GameRules unchanged, so they must stay in step with the actions it
    // knows.
    kActionAccuracy = 0,
    kActionDispersion = 1,
    kActionMinDamage = 2,
    kActionMaxDamage = 3,
    kActionDistanceMin = 4,
    kActionDistanceMax = 5,
    kActionCriticalChance = 6,
    kActionCriticalPower = 7,
    kActionPower = 8,
};

// Weapon value indexes.
enum EValue : size_t {
    // Positions in DamageValues, which ReadDamageValue fills by the order of DamageTypeWords; the
    // two must change together.
    kValueNormal = 0,
    kValueCriticalChance = 1,
    kValueCriticalPower = 2,
    kValueShock = 3,
    kValueBlind = 4,
    kValuePoison = 5,
};

// The modifications the weapon values read.
enum EWeaponModification : uint8_t {
    kHalfDispersion = 3,
    kNoDispersion = 4,
    kAverageMinDamage = 5,
    kFullMinDamage = 6,
    kCriticalChance = 9,
    kCriticalPower = 10,
    kMaxDamage = 12,
    kShorterMinDistance = 13,
    kLongerDistance = 14,
    kMuchLongerDistance = 15,
    kBlind = 18,
    kShock = 19,
    kMoreBlind = 24,
    kMoreShock = 25,
    kPoison = 26,
    kMorePoison = 27,
    kOneBulletLess = 43,
    kTwoBulletsLess = 44,
    kOneBullet = 45,
    kOneDefaultBullet = 46,
    kNoBullets = 47,
};

// Indexes into the stats array of StatBonus; the kFeature constants index its features array.
constexpr int32_t kStatAccuracy = 8;
constexpr int32_t kStatCriticalChance = 9;
constexpr int32_t kStatCriticalPower = 10;
constexpr int32_t kFeatureDistancePistol = 4;
constexpr int32_t kFeatureTrapActivateRadius = 10;
constexpr int32_t kFeatureMinigunAccuracy = 14;
constexpr int32_t kFeatureMinigunCritical = 15;
constexpr int32_t kFeatureRpgRange = 16;
constexpr size_t kSkillTrap = 10;

// Both slot numbers match AttachmentSlotWords, where "silencer" is 0 and "laser" is 4.
constexpr int32_t kStuffValuesSlotSilencer = 0;
constexpr int32_t kSlotLaser = 4;

constexpr float kMinigunCriticalStep = 0.01f;
constexpr float kCriticalChanceStep = 0.1f;
constexpr float kCriticalPowerStep = 0.5f;
constexpr float kBlindStep = 0.03f;
constexpr float kMoreBlindStep = 0.06f;
constexpr float kShockStep = 0.02f;
constexpr float kMoreShockStep = 0.04f;
constexpr float kMostEffect = 0.3f;
constexpr float kPoisonShare = 0.25f;
constexpr float kMorePoisonShare = 0.5f;
constexpr float kMaxDamageFactor = 1.5f;
// Lies just under 2, so a distance of exactly 2 still takes the modification steps while 1.5 does
// not.
constexpr float kDistanceStepFloor = 1.99f;
constexpr float kRpgRangeFloor = 11.0f;
constexpr float kNarrowestSector = 0.05f;
constexpr float kSplashRadiusFloor = 0.5f;
constexpr float kMineNearOffset = 1.5f;
constexpr float kMineOffset = 0.01f;
constexpr float kShortestSpan = 0.1f;
constexpr int16_t kLowestSkillForSkillDamage = -5;
constexpr float kAccuracyFloor = 0.1f;
constexpr float kScatteringDispersion = 0.5f;
constexpr float kSameDistance = 0.01f;
constexpr float kSmallestDispersion = 0.001f;
constexpr float kRocketDispersionReach = 10.0f;
constexpr float kSmallestBlindness = 0.01f;
constexpr float kBlindnessDispersion = 0.2f;
constexpr float kRadiusRoundUp = 0.9999f;

int16_t RoundValueHalfUp(float value)
{
    // Halves go towards positive infinity: 2.5 becomes 3 and -2.5 becomes -2.
    return static_cast<int16_t>(std::floor(value + 0.5f));
}

// Only these classes have their angle honoured; for the others GetShotAngle reports 0 whatever the
// prototype holds.
bool HasSector(int32_t weaponClass)
{
    return weaponClass == WeaponProto::kClassShotgun || weaponClass == WeaponProto::kClassSubmachinegun
        || weaponClass == WeaponProto::kClassAssaultRifle || weaponClass == WeaponProto::kClassHeavyGun
        || weaponClass == WeaponProto::kClassEnergy;
}


// Has static lifetime so that GetSupplyList can return a reference even when there is no weapon.
const std::vector<int32_t> kNoSupply;

}

const WeaponProto* Stuff::GetWeaponProto() const
{
    // The static_cast below checks nothing itself, so this test of the kind is what makes it
    // valid.
    if (GetKind() != StuffProto::kKindWeapon)
        return nullptr;
    return static_cast<const WeaponProto*>(m_prototype.Get());
}

int32_t Stuff::GetWeaponClass() const
{
    const WeaponProto* weapon = GetWeaponProto();
    // The fallback is -1 because 0 is already a class, "melee" in WeaponClassWords.
    return weapon ? weapon->weapontype : -1;
}

float Stuff::GetSkillActionValue(int32_t action, const StatBonus* bonus) const
{
    // Giving 0 without a bonus lets callers add the result without a check of their own.
    if (!m_prototype || !bonus)
        return 0.0f;
    return GameRules::Instance()->GetSkillActionValue(action, m_prototype->GetSkillIndex(), bonus);
}

void Stuff::GetWeaponValues(DamageValues& out, const StatBonus* bonus) const
{
    // Cleared first, so a caller's old values do not survive when the item is no weapon.
    out = {};
    const WeaponProto* weapon = GetWeaponProto();
    if (!weapon)
        return;
    out = weapon->damage;
    const auto ap = static_cast<float>(weapon->ap);
    const int8_t minigunCritical = bonus ? bonus->features[kFeatureMinigunCritical] : int8_t { 0 };
    if (weapon->weapontype == WeaponProto::kClassHeavyGun && minigunCritical != 0)
        out[kValueCriticalChance] += static_cast<float>(minigunCritical) * kMinigunCriticalStep;
    if (HasModification(kCriticalChance))
        out[kValueCriticalChance] += kCriticalChanceStep;
    if (HasModification(kCriticalPower))
        out[kValueCriticalPower] += kCriticalPowerStep;
    // Both effects grow with the weapon's ap and are capped together: at ap 6 the two blind
    // modifications give 0.18 + 0.36 = 0.54, cut to 0.3. The cap covers only this added part, so
    // the prototype's own blind value comes on top. A negative ap adds nothing.
    const float blind = (HasModification(kBlind) ? ap * kBlindStep : 0.0f)
        + (HasModification(kMoreBlind) ? ap * kMoreBlindStep : 0.0f);
    out[kValueBlind] += std::clamp(blind, 0.0f, kMostEffect);
    const float shock = (HasModification(kShock) ? ap * kShockStep : 0.0f)
        + (HasModification(kMoreShock) ? ap * kMoreShockStep : 0.0f);
    out[kValueShock] += std::clamp(shock, 0.0f, kMostEffect);
    // Uses the raw prototype figures, because GetDamage1Min and its siblings call back into this
    // method through GetDamageBonus and would recurse without end. Damages 10, 20, 30 and 40
    // average 25, so kPoison adds 6.25 and kMorePoison 12.5.
    const float averageDamage
        = static_cast<float>(weapon->damage1_min + weapon->damage1_max + weapon->damage2_min + weapon->damage2_max)
        * 0.25f;
    if (HasModification(kPoison))
        out[kValuePoison] += averageDamage * kPoisonShare;
    if (HasModification(kMorePoison))
        out[kValuePoison] += averageDamage * kMorePoisonShare;
    // Only a silencer adds its modifiers; the data puts nothing else in that slot.
    const uint16_t silencerId = GetInstalledUpgrade(kStuffValuesSlotSilencer);
    IntrusivePtr<StuffProto> silencer
        = silencerId != 0 ? PrototypeRepository::Instance()->FindStuff(silencerId) : IntrusivePtr<StuffProto>();
    // The kind must be known before the cast, since an id may name another type of prototype.
    if (silencer && silencer->GetKind() == StuffProto::kKindSilencer) {
        const DamageValues& modifiers = static_cast<const SilencerProto&>(*silencer).damage;
        for (size_t i = 0; i < out.size(); ++i)
            out[i] += modifiers[i];
    }
    // Everything above belongs to the item itself; from here on the user's stats and skills count.
    if (!bonus)
        return;
    out[kValueCriticalChance] += bonus->stats[kStatCriticalChance];
    out[kValueCriticalPower] += bonus->stats[kStatCriticalPower];
    out[kValueCriticalChance] += GetSkillActionValue(kActionCriticalChance, bonus);
    out[kValueCriticalPower] += GetSkillActionValue(kActionCriticalPower, bonus);
    const bool thrown
        = weapon->weapontype == WeaponProto::kClassGrenade || weapon->weapontype == WeaponProto::kClassMine;
    // Stands last so that poison from modifications and the silencer is scaled as well: 6 with a
    // skill value of 0.5 becomes 9.
    if (out[kValuePoison] > 0.0f && thrown)
        out[kValuePoison] *= GetSkillActionValue(kActionMaxDamage, bonus) + 1.0f;
}

int16_t Stuff::GetDamageBonus() const
{
    DamageValues values {};
    // No bonus is needed, since the user's part of GetWeaponValues leaves the normal damage
    // untouched. Skill reaches normal damage later, through GetSkillDamageFactors.
    GetWeaponValues(values, nullptr);
    return RoundValueHalfUp(values[kValueNormal]);
}

int16_t Stuff::GetDamageMax(int16_t prototypeMax) const
{
    // The flat bonus is added before the factor, so it is multiplied too: 20 plus 3 is 23, and
    // kMaxDamage makes that 34.5, truncated to 34.
    const auto damage = static_cast<int16_t>(prototypeMax + GetDamageBonus());
    if (!HasModification(kMaxDamage))
        return damage;
    return static_cast<int16_t>(static_cast<float>(damage) * kMaxDamageFactor);
}

// Takes both the raw and the finished maximum. kFullMinDamage returns the raw one and wins over
// kAverageMinDamage, which averages with the finished one: a minimum of 10 plus 3 and a finished
// maximum of 34 give 47 / 2 = 23.
int16_t Stuff::GetDamageMin(int16_t prototypeMin, int16_t prototypeMax, int16_t damageMax) const
{
    if (HasModification(kFullMinDamage))
        return prototypeMax;
    const auto damage = static_cast<int16_t>(prototypeMin + GetDamageBonus());
    if (HasModification(kAverageMinDamage))
        return static_cast<int16_t>((damageMax + damage) / 2);
    return damage;
}

int16_t Stuff::GetDamage1Max() const
{
    const WeaponProto* weapon = GetWeaponProto();
    return weapon ? GetDamageMax(weapon->damage1_max) : int16_t { 0 };
}

int16_t Stuff::GetDamage2Max() const
{
    const WeaponProto* weapon = GetWeaponProto();
    return weapon ? GetDamageMax(weapon->damage2_max) : int16_t { 0 };
}

int16_t Stuff::GetDamage1Min() const
{
    const WeaponProto* weapon = GetWeaponProto();
    return weapon ? GetDamageMin(weapon->damage1_min, weapon->damage1_max, GetDamage1Max()) : int16_t { 0 };
}

int16_t Stuff::GetDamage2Min() const
{
    const WeaponProto* weapon = GetWeaponProto();
    return weapon ? GetDamageMin(weapon->damage2_min, weapon->damage2_max, GetDamage2Max()) : int16_t { 0 };
}

float Stuff::GetMinDistance(const StatBonus* bonus) const
{
    const WeaponProto* weapon = GetWeaponProto();
    if (!weapon)
        return 0.0f;
    float distance = weapon->distance_min + GetSkillActionValue(kActionDistanceMin, bonus);
    // The floor is tested after the skill part is added and keeps short minimums from shrinking
    // towards 0: 3 becomes 2 and 2 becomes 1, but 1.5 stays.
    if (distance > kDistanceStepFloor && HasModification(kShorterMinDistance))
        distance -= 1.0f;
    return distance;
}

float Stuff::GetMaxDistance(const StatBonus* bonus) const
{
    const WeaponProto* weapon = GetWeaponProto();
    if (!weapon)
        return 0.0f;
    float distance = weapon->distance_max;
    if (bonus) {
        distance += GetSkillActionValue(kActionDistanceMax, bonus);
        if (weapon->weapontype == WeaponProto::kClassPistol)
            distance += static_cast<float>(bonus->features[kFeatureDistancePistol]);
        // The range feature needs more than 11 with the skill part included, so a launcher of
        // exactly 11 gets nothing from it.
        if (weapon->weapontype == WeaponProto::kClassRocketLauncher && distance > kRpgRangeFloor)
            distance += static_cast<float>(bonus->features[kFeatureRpgRange]);
    }
    // Tested once before either step, and the two steps add up: with both modifications 8 becomes
    // 11.
    if (distance > kDistanceStepFloor) {
        if (HasModification(kLongerDistance))
            distance += 1.0f;
        if (HasModification(kMuchLongerDistance))
            distance += 2.0f;
    }
    return distance;
}

bool Stuff::IsInRange(float distance, const StatBonus* bonus) const
{
    // Both ends belong to the range.
    return GetMinDistance(bonus) <= distance && distance <= GetMaxDistance(bonus);
}

bool Stuff::DamageAtDistance(float distance, float splashOffset, int16_t& outMin, int16_t& outMax,
    const StatBonus* bonus) const
{
    // On false the outputs tell the reason: -1 in outMin means too near, -1 in outMax too far, and
    // two zeros mean there is no weapon.
    outMin = 0;
    outMax = 0;
    const WeaponProto* weapon = GetWeaponProto();
    if (!weapon)
        return false;
    const float nearest = GetMinDistance(bonus);
    const float farthest = GetMaxDistance(bonus);
    // A weapon with a real sector may still fire below its minimum distance; its damage is then
    // worked out as if at the nearest distance.
    if (distance < nearest && GetShotAngle() < kNarrowestSector) {
        outMin = -1;
        return false;
    }
    if (distance > farthest) {
        outMax = -1;
        return false;
    }
    const int16_t nearMin = GetDamage1Min();
    const int16_t nearMax = GetDamage1Max();
    const auto minSpan = static_cast<float>(GetDamage2Min() - nearMin);
    const auto maxSpan = static_cast<float>(GetDamage2Max() - nearMax);
    // Any offset up to 1.5 counts as almost the centre of the blast. This also lifts a negative
    // offset, which would otherwise select the distance formula below.
    if (weapon->weapontype == WeaponProto::kClassMine && splashOffset <= kMineNearOffset)
        splashOffset = kMineOffset;
    float low = 0.0f;
    float high = 0.0f;
    // A negative offset means the blast formula is not wanted. The lower limit on the radius also
    // keeps the division away from zero.
    if (IsSplashWeapon() && weapon->splashradius > kSplashRadiusFloor && splashOffset >= 0.0f) {
        // Damage 1 at the edge of the blast, damage 2 at its centre.
        const float share = (weapon->splashradius - splashOffset) / weapon->splashradius;
        // Beyond the radius the share is negative and the damage stays 0, yet the call still
        // returns true. Inside, with radius 4 and offset 1, the share is 0.75, so damage 10 at the
        // edge and 30 at the centre give 25.
        if (share >= 0.0f) {
            low = std::trunc(static_cast<float>(nearMin) + share * minSpan);
            high = std::trunc(static_cast<float>(nearMax) + share * maxSpan);
        }
    } else {
        // Rounding the far end down lets damage 2 be reached at the last whole distance. With a
        // reach of 1 to 9.5 the span is 8; at 5.7 the share is (5 - 1) / 8 = 0.5, so 10 and 30
        // give 20.
        const float span = std::floor(farthest) - nearest;
        // Avoids dividing by nearly zero when both ends of the reach coincide; damage 1 then
        // applies.
        if (span < kShortestSpan) {
            low = static_cast<float>(nearMin);
            high = static_cast<float>(nearMax);
        } else {
            const float share = (std::floor(std::max(distance, nearest)) - nearest) / span;
            low = std::trunc(static_cast<float>(nearMin) + share * minSpan);
            high = std::trunc(static_cast<float>(nearMax) + share * maxSpan);
        }
    }
    float lowFactor = 1.0f;
    float highFactor = 1.0f;
    // Skill multiplies the already truncated damage and the product is truncated again: 25 at a
    // factor of 1.1 gives 27.
    GetSkillDamageFactors(bonus, lowFactor, highFactor);
    outMin = static_cast<int16_t>(std::trunc(low * lowFactor));
    outMax = static_cast<int16_t>(std::trunc(high * highFactor));
    return true;
}

void Stuff::GetSkillDamageFactors(const StatBonus* bonus, float& low, float& high) const
{
    low = 1.0f;
    high = 1.0f;
    // A prototype skill of -5 still lets the user's skill count; from -6 down both factors stay at
    // 1.
    if (!m_prototype || m_prototype->skill < kLowestSkillForSkillDamage)
        return;
    low += GetSkillActionValue(kActionMinDamage, bonus);
    high += GetSkillActionValue(kActionMaxDamage, bonus);
}

float Stuff::GetAccuracyAt(float distance, const StatBonus* bonus, float blindness) const
{
    const WeaponProto* weapon = GetWeaponProto();
    // These cases skip the whole calculation, so neither distance nor blindness lowers the result.
    if (!weapon || HasModification(kNoDispersion) || weapon->dispersion > kScatteringDispersion
        || GetInstalledUpgrade(kSlotLaser) != 0)
        return 1.0f;
    float accuracy = weapon->accuracy1;
    const float nearest = GetMinDistance(bonus);
    const float farthest = GetMaxDistance(bonus);
    // Moves linearly from accuracy1 at the nearest distance to accuracy2 at the farthest: 0.9 and
    // 0.5 give 0.7 halfway. The distance is not limited here, so outside the reach the line simply
    // continues until the clamp below.
    if (farthest - nearest > kSameDistance)
        accuracy = weapon->accuracy1
            + (distance - nearest) / (farthest - nearest) * (weapon->accuracy2 - weapon->accuracy1);
    if (bonus)
        accuracy += bonus->stats[kStatAccuracy] + GetSkillActionValue(kActionAccuracy, bonus);
    // Must come before the halving, which removes half of the remaining miss chance: 0.7 becomes
    // 0.85. A value above 1 would be pulled down by it instead.
    accuracy = std::clamp(accuracy, 0.0f, 1.0f);
    if (HasModification(kHalfDispersion))
        accuracy += (1.0f - accuracy) * 0.5f;
    // Subtracted after the halving, so blindness counts in full: 0.85 less 0.3 is 0.55.
    accuracy -= blindness;
    // Placed after the blindness so that the feature cancels it as well.
    if (weapon->weapontype == WeaponProto::kClassHeavyGun && bonus && bonus->features[kFeatureMinigunAccuracy] != 0)
        accuracy = 1.0f;
    return std::clamp(accuracy, kAccuracyFloor, 1.0f);
}

float Stuff::GetDispersion(const StatBonus* bonus, float blindness) const
{
    const WeaponProto* weapon = GetWeaponProto();
    if (!weapon || HasModification(kNoDispersion))
        return 0.0f;
    float dispersion = weapon->dispersion;
    // A weapon with practically no dispersion stays exact: neither skill nor blindness can add
    // any.
    if (dispersion > kSmallestDispersion) {
        if (HasModification(kHalfDispersion))
            dispersion *= 0.5f;
        // Added after the halving, so the skill part is not halved: 2 becomes 1, and a skill value
        // of -0.25 makes it 0.75.
        dispersion += GetSkillActionValue(kActionDispersion, bonus);
        if (weapon->isattachment && dispersion > 1.0f)
            dispersion = 1.0f;
        const bool shortRocket = weapon->weapontype == WeaponProto::kClassRocketLauncher
            && weapon->distance_max <= kRocketDispersionReach;
        // Cutting off a negative value here keeps surplus skill from offsetting blindness. At -0.5
        // with blindness 0.2, which adds 1, such a launcher ends at 1 and other weapons at 0.5.
        if (shortRocket && dispersion < 0.0f)
            dispersion = 0.0f;
        if (blindness > kSmallestBlindness)
            dispersion += blindness / kBlindnessDispersion;
    }
    return std::max(dispersion, 0.0f);
}

int32_t Stuff::GetDispersionRadius(const StatBonus* bonus, float blindness) const
{
    // Adding almost 1 before truncation rounds up while whole numbers stay: 1.2 becomes 2 and 1.0
    // remains 1.
    return static_cast<int32_t>(GetDispersion(bonus, blindness) + kRadiusRoundUp);
}

float Stuff::GetShotAngle() const
{
    const WeaponProto* weapon = GetWeaponProto();
    return weapon && HasSector(weapon->weapontype) ? weapon->angle : 0.0f;
}

bool Stuff::IsSplashWeapon() const
{
    const WeaponProto* weapon = GetWeaponProto();
    return weapon && weapon->IsSplash();
}

uint16_t Stuff::GetAmmoPerShot() const
{
    const WeaponProto* weapon = GetWeaponProto();
    if (!weapon || weapon->bullet_per_shot == 0)
        return 0;
    if (!IsModified())
        return weapon->bullet_per_shot;
    // Takes precedence over the other bullet modifications, which never go below one bullet.
    if (HasModification(kNoBullets))
        return 0;
    int32_t bullets = weapon->bullet_per_shot;
    bullets -= (HasModification(kOneBulletLess) ? 1 : 0) + (HasModification(kTwoBulletsLess) ? 2 : 0);
    // Reductions stop at one bullet: 3 less 1 and less 2 would be 0 and gives 1.
    if (bullets <= 0 || HasModification(kOneBullet) || HasModification(kOneDefaultBullet))
        return 1;
    return static_cast<uint16_t>(bullets);
}

const std::vector<int32_t>& Stuff::GetSupplyList() const
{
    // The same modification makes GetAmmoPerShot return 1 for a weapon that uses bullets. The
    // reference returned here may point into the prototype, so it must not outlive it.
    if (HasModification(kOneDefaultBullet))
        return DefaultSupplyList;
    const WeaponProto* weapon = GetWeaponProto();
    return weapon ? weapon->supply : kNoSupply;
}

int16_t Stuff::GetHealAmount(const StatBonus* bonus) const
{
    if (GetKind() != StuffProto::kKindMedkit)
        return 0;
    const auto hp = static_cast<float>(static_cast<const MedkitProto&>(*m_prototype).hp);
    float heal = hp;
    // The skill value is a share of the base: 25 hp at 0.5 gives 37.5, rounded to 38.
    if (bonus)
        heal = hp + hp * GetSkillActionValue(kActionPower, bonus);
    return RoundValueHalfUp(heal);
}

float Stuff::GetTrapViewRadius(const StatBonus* bonus) const
{
    if (GetKind() != StuffProto::kKindTrap)
        return 0.0f;
    const float radius = static_cast<const TrapProto&>(*m_prototype).viewradius;
    // The feature is added as a flat amount, not as a share of the radius.
    return bonus ? radius + static_cast<float>(bonus->features[kFeatureTrapActivateRadius]) : radius;
}

int32_t Stuff::GetTrapDetectLevel(const StatBonus* bonus) const
{
    if (GetKind() != StuffProto::kKindTrap)
        return 0;
    const auto& trap = static_cast<const TrapProto&>(*m_prototype);
    if (!bonus)
        return trap.detectlevel;
    // Reads the trap skill directly instead of asking GameRules, and drops the fraction: 0.5 per
    // point at skill 5 gives 2, so a detect level of 3 becomes 5.
    const float skillPart = trap.skilldetectlevel * static_cast<float>(bonus->skills[kSkillTrap]);
    return trap.detectlevel + static_cast<int32_t>(std::trunc(skillPart));
}
