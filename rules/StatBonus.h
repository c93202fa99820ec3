#pragma once

#include "rules/GameRules.h"

#include <array>
#include <cstdint>

inline constexpr int32_t kStatCount = 18;
inline constexpr int32_t kPerkFeatureCount = 17;
// Stats from this index on are fractions shown as percentages.
inline constexpr int32_t kFirstPercentStat = 8;

// Stats 0 to 7 are whole quantities, 8 to 17 fractions shown as percentages.
extern const std::array<const char*, kStatCount> StatNames;
extern const std::array<const char*, kPerkFeatureCount> PerkFeatureNames;

// Rounded half up; values beyond an int stop at its ends, and NaN counts as 0.
int32_t RoundStatValue(float value);

// What a unit or a clan gets from its perks, its skill points and its level.
struct StatBonus {
    StatBonus() = default;

    void Clear();
    // Field by field; skills and features wrap in their own width.
    void Add(const StatBonus& other);
    // The stat rounded half up; 0 for an index outside the table.
    int32_t GetStat(int32_t index) const;

    std::array<float, kStatCount> stats {};
    std::array<int16_t, kSkillCount> skills {};
    std::array<int8_t, kPerkFeatureCount> features {};
};
