/*
 * Checks how a perk is read from the children of an XML element into requirements, bonuses and
 * plain fields. A helper wraps the children in a "perc" element, and table cases pair such texts
 * with a check on the result. The remaining tests cover the defaults and the warning for an
 * element that is missing or empty.
 */
#include "rules/PercProto.h"
#include "support/LogCapture.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Indexes into separate arrays for stats, skills and features, so equal numbers such as
// kViewRadius and kGrenade do not clash.
constexpr int32_t kHp = 2;
constexpr int32_t kViewRadius = 6;
constexpr int32_t kTrap = 10;
constexpr int32_t kGrenade = 6;
constexpr int32_t kKnockout = 0;
constexpr int32_t kRpgRange = 16;

IntrusivePtr<PercProto> Read(const std::string& children)
{
    return MakeCounted<PercProto>(ParseXmlText("<perc>" + children + "</perc>"));
}

TEST(PercProto, BareElementKeepsTheDefaults)
{
    IntrusivePtr<PercProto> perc = Read("<id>12</id><name>perc.tough</name>");
    EXPECT_EQ(perc->id, 12);
    EXPECT_EQ(perc->name, "perc.tough");
    EXPECT_EQ(perc->category, 0);
    EXPECT_FALSE(perc->implantant);
    EXPECT_EQ(perc->required_level, 0);
    EXPECT_TRUE(perc->required_perc.empty());
    EXPECT_TRUE(perc->unlockskill.empty());
    for (int32_t stat = 0; stat < kStatCount; ++stat) {
        // An absent requirement is -1000 for a stat and -100 for a skill, so it can be told from a
        // required 0. Bonuses start at 0.
        EXPECT_EQ(perc->required_stats[stat], -1000.0f);
        EXPECT_EQ(perc->bonus.stats[stat], 0.0f);
    }
    for (int32_t skill = 0; skill < kSkillCount; ++skill) {
        EXPECT_EQ(perc->required_skills[skill], -100);
        EXPECT_EQ(perc->bonus.skills[skill], 0);
    }
}

TEST(PercProto, MissingOrEmptyElementWarns)
{
    // A null pointer and an element with only a blank in it are treated alike: both warn and leave
    // the id at -1.
    for (const IntrusivePtr<XMLElement>& element : { IntrusivePtr<XMLElement>(), ParseXmlText("<perc> </perc>") }) {
        // Both passes expect the same text, so each needs its own capture; otherwise the first
        // warning would satisfy the second.
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        PercProto perc(element);
        EXPECT_TRUE(capture->ContainsAtLevel("Invalid or empty Perk found", LogLevelWarning.value));
        EXPECT_EQ(perc.id, -1);
        EXPECT_EQ(perc.required_skills[0], -100);
    }
}

TEST(PercProto, Children)
{
    struct Case {
        const char* children;
        std::function<void(const PercProto&)> check;
    };
    // Only a positive number makes a perk an implantant, so -1 does not. Required perks form a
    // set, which drops the second 7 and sorts the rest. Unlocked skills stay in file order, and
    // "Trap" is dropped because names respect case.
    const Case cases[] = {
        { "<implantant>0</implantant>", [](const PercProto& p) { EXPECT_FALSE(p.implantant); } },
        { "<implantant>-1</implantant>", [](const PercProto& p) { EXPECT_FALSE(p.implantant); } },
        { "<implantant>1</implantant>", [](const PercProto& p) { EXPECT_TRUE(p.implantant); } },
        { "<implantant>5</implantant>", [](const PercProto& p) { EXPECT_TRUE(p.implantant); } },
        { "<required_perc>7</required_perc><required_perc>3</required_perc><required_perc>7</required_perc>",
            [](const PercProto& p) { EXPECT_EQ(p.required_perc, (std::set<int16_t> { 3, 7 })); } },
        { "<unlockskill>trap</unlockskill><unlockskill>Trap</unlockskill><unlockskill>grenade</unlockskill>",
            [](const PercProto& p) { EXPECT_EQ(p.unlockskill, (std::vector<int16_t> { kTrap, kGrenade })); } },
        { "<required_hp>50</required_hp>",
            [](const PercProto& p) {
                // The prefix "required_" sends the value to the requirements and leaves the bonus
                // of the same stat alone; without it the opposite holds.
                EXPECT_EQ(p.required_stats[kHp], 50.0f);
                EXPECT_EQ(p.bonus.stats[kHp], 0.0f);
            } },
        { "<hp>50</hp><viewradius>1.5</viewradius><HP>9</HP>",
            [](const PercProto& p) {
                // The later "HP" is not the same key, so its 9 does not replace the 50.
                EXPECT_EQ(p.bonus.stats[kHp], 50.0f);
                EXPECT_EQ(p.bonus.stats[kViewRadius], 1.5f);
                EXPECT_EQ(p.required_stats[kHp], -1000.0f);
            } },
        { "<feature_knockout>300</feature_knockout><feature_rpg_range>-2</feature_rpg_range>",
            [](const PercProto& p) {
                // Features are kept in 8 signed bits: 300 - 256 = 44, while -2 fits and stays.
                EXPECT_EQ(p.bonus.features[kKnockout], 44);
                EXPECT_EQ(p.bonus.features[kRpgRange], -2);
            } },
        { "<skill_trap>70000</skill_trap><required_skill_grenade>15</required_skill_grenade>",
            [](const PercProto& p) {
                // Skills are kept in 16 bits: 70000 - 65536 = 4464.
                EXPECT_EQ(p.bonus.skills[kTrap], 4464);
                EXPECT_EQ(p.required_skills[kGrenade], 15);
                EXPECT_EQ(p.bonus.skills[kGrenade], 0);
            } },
        { "<category>3</category><required_level>12</required_level><icon>p_tough</icon>"
          "<description>perc.tough.d</description><unknown>1</unknown>",
            [](const PercProto& p) {
                EXPECT_EQ(p.category, 3);
                EXPECT_EQ(p.required_level, 12);
                EXPECT_EQ(p.icon, "p_tough");
                EXPECT_EQ(p.description, "perc.tough.d");
            } },
    };
    for (const Case& c : cases) {
        // Names the XML of the case when a check inside a lambda fails.
        SCOPED_TRACE(c.children);
        c.check(*Read(c.children));
    }
}

}
