/*
 * Checks how a stat bonus turns its float stats into whole numbers, and how adding and clearing
 * treat the float stats and the narrow integer skills and features.
 */
#include "rules/StatBonus.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int32_t kStatBonusHp = 2;
constexpr int32_t kStatBonusKnockout = 0;

TEST(StatBonus, GetStatRoundsHalfUp)
{
    struct Case {
        float value;
        int32_t stat;
    };
    // Matches floor(value + 0.5): -0.5 gives 0, while -0.51 gives floor(-0.01) = -1. Values beyond
    // int32 stop at its limits and NaN gives 0.
    const Case cases[] = {
        { 2.5f, 3 },
        { 2.49f, 2 },
        { -0.5f, 0 },
        { -0.51f, -1 },
        { 1e20f, std::numeric_limits<int32_t>::max() },
        { -1e20f, std::numeric_limits<int32_t>::min() },
        { std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max() },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
    };
    for (const Case& c : cases) {
        StatBonus bonus;
        bonus.stats[kStatBonusHp] = c.value;
        EXPECT_EQ(bonus.GetStat(kStatBonusHp), c.stat) << c.value;
    }
    StatBonus bonus;
    EXPECT_EQ(bonus.GetStat(-1), 0);
    EXPECT_EQ(bonus.GetStat(kStatCount), 0);
}

TEST(StatBonus, AddWrapsSkillsAndFeatures)
{
    StatBonus a;
    a.stats[kStatBonusHp] = 1.5f;
    a.skills[3] = 30000;
    a.features[kStatBonusKnockout] = 100;
    StatBonus b = a;
    a.Add(b);
    EXPECT_EQ(a.stats[kStatBonusHp], 3.0f);
    // 30000 + 30000 = 60000, less 65536 is -5536; the 8-bit feature gives 200 - 256 = -56.
    EXPECT_EQ(a.skills[3], -5536);
    EXPECT_EQ(a.features[kStatBonusKnockout], -56);
    a.Clear();
    EXPECT_EQ(a.stats[kStatBonusHp], 0.0f);
    EXPECT_EQ(a.skills[3], 0);
    EXPECT_EQ(a.features[kStatBonusKnockout], 0);
}

}
