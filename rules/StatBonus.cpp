/*
 * Adds up stats, skills and perk features index by index and turns the float stats into whole
 * numbers, so that StatManager can total several bonuses and the text builders can print them.
 */
#include "rules/StatBonus.h"

#include <cmath>
#include <limits>

// The position is the index into StatBonus::stats: StatManager adds level gains at 0 and 2, and
// the percentage stats start at 8 with accuracy.
const std::array<const char*, kStatCount> StatNames = { "maxstuffweight", "maxstuffcount", "hp", "hpregeneration",
    "apcommon", "apmove", "viewradius", "viewpower", "accuracy", "critical_chance", "critical_power",
    "resistance_damage", "resistance_critical", "resistance_critical_power", "resistance_poison", "resistance_shock",
    "resistance_blind", "resistance_splash" };

const std::array<const char*, kPerkFeatureCount> PerkFeatureNames = { "knockout", "defense", "resist_ap_poison",
    "insight", "distance_pistol", "radius_optic", "grenade_autouse", "grenade_inventory", "trap_autouse", "trap_ap",
    "trap_activate_radius", "trap_disarm", "switchweapon_ap", "cure_other", "minigun_accuracy", "minigun_critical",
    "rpg_range" };

void StatBonus::Clear()
{
    *this = StatBonus();
}

void StatBonus::Add(const StatBonus& other)
{
    for (int32_t i = 0; i < kStatCount; ++i)
        stats[i] += other.stats[i];
    for (int32_t i = 0; i < kSkillCount; ++i)
        skills[i] = static_cast<int16_t>(skills[i] + other.skills[i]);
    for (int32_t i = 0; i < kPerkFeatureCount; ++i)
        features[i] = static_cast<int8_t>(features[i] + other.features[i]);
}

int32_t RoundStatValue(float value)
{
    // Adding 0.5 as a double keeps 0.49999997f at 0, where a float sum would round up to 1. -2.5
    // gives -2.
    double rounded = std::floor(static_cast<double>(value) + 0.5);
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(rounded))
        return 0;
    if (rounded <= std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (rounded >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

int32_t StatBonus::GetStat(int32_t index) const
{
    if (index < 0 || index >= kStatCount)
        return 0;
    return RoundStatValue(stats[index]);
}
