/*
 * Checks the game rules read from a "skills" preset: scalar keys, the table of levels, experience
 * thresholds, skill percentages, action factors and the texts built from them. Most tests feed a
 * small preset through a text stream and compare the results with hand-computed values, with care
 * for narrowing, clamping and indexes out of range. The skill text test first writes a language
 * file and sets the language in the shared configuration. The last test loads the project's preset
 * through the singleton and compares it with an object built from an empty preset.
 */
#include "rules/GameRules.h"
#include "core/app/Config.h"
#include "gui/LanguageResources.h"
#include "rules/StatBonus.h"
#include "support/LogCapture.h"
#include "support/ProjectData.h"
#include "support/TextStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

namespace {

// Positions of skills and actions in the rule tables, written as plain numbers so that a change in
// the order of a table makes the tests fail.
constexpr int32_t kPistol = 1;
constexpr int32_t kShotgun = 2;
constexpr int32_t kSniper = 5;
constexpr int32_t kAccuracy = 0;
constexpr int32_t kDistanceMax = 5;

// The root must be "skills"; the same keys under another root are refused as a whole, as the first
// test shows.
std::string Preset(const std::string& body)
{
    return "<skills>" + body + "</skills>";
}

// Counts entries whose text is exactly equal, so a longer message that merely contains the text is
// not counted.
size_t CountLines(const LogCapture& capture, const std::string& text)
{
    size_t count = 0;
    for (const LogCapture::Entry& entry : capture.GetEntries())
        count += entry.text == text;
    return count;
}

TEST(GameRules, CorruptPresetKeepsEveryDefault)
{
    // Four ways to fail: a wrong root around valid keys, an empty text, a root that is never
    // closed, and text that is not XML. The keys hold 5 and 9 so that a partial read would show
    // against the defaults 1200 and 3.
    for (const char* text : { "<rules><e_base>5</e_base><market_minlevel>9</market_minlevel></rules>", "",
             "<skills><e_base>5</e_base>", "no xml" }) {
        // A fresh capture for each text, because the message is the same every time and the count
        // below must be one per load.
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        GameRules rules(MakeTextStream(text));
        EXPECT_EQ(CountLines(*capture, "Skill preset is corrupt."), 1u) << text;
        EXPECT_TRUE(capture->ContainsAtLevel("Skill preset is corrupt.", LogLevelError.value)) << text;
        EXPECT_EQ(rules.e_base, 1200) << text;
        EXPECT_EQ(rules.market_minlevel, 3) << text;
        EXPECT_EQ(rules.GetEnabledFromLevel(kPistol), 1) << text;
        for (int32_t skill = 0; skill < kSkillCount; ++skill) {
            for (int32_t action = 0; action < kSkillActionCount; ++action)
                EXPECT_EQ(rules.GetSkillActionFactor(skill, action), 0.0f) << text;
        }
    }
}

TEST(GameRules, ScalarKeys)
{
    struct Case {
        const char* body;
        std::function<void(const GameRules&)> check;
    };
    // Durations are multiplied by 36'000'000'000, so 2 becomes 72'000'000'000 and the default for
    // auction bidding is 12 such units. Keys respect case, so "E_base" leaves e_base at 1200,
    // while the boolean accepts "TRUE". When a key is repeated the last value wins. Numbers are
    // read from their leading part: "12abc" gives 12, " 0.25" gives 0.25 and "x" gives 0.
    const Case cases[] = {
        { "<market_duration_buying>2</market_duration_buying>",
            [](const GameRules& r) { EXPECT_EQ(r.market_duration_buying, 72'000'000'000); } },
        { "<market_duration_selling>99999999999999</market_duration_selling>",
            [](const GameRules& r) {
                // The product would be far beyond 64 bits and must stop near the limit instead of
                // wrapping. The bound accepts the limit itself as well as the largest whole
                // multiple below it.
                EXPECT_GT(r.market_duration_selling, std::numeric_limits<int64_t>::max() - 36'000'000'000);
            } },
        { "", [](const GameRules& r) { EXPECT_EQ(r.market_duration_auction_bidding, 432'000'000'000); } },
        { "<gamblecostbase>70000</gamblecostbase><gambleenabled>TRUE</gambleenabled>",
            [](const GameRules& r) {
                // Narrowed to 16 bits: 70000 - 65536 = 4464.
                EXPECT_EQ(r.gamblecostbase, 4464);
                EXPECT_TRUE(r.gambleenabled);
            } },
        { "<version>4</version><version>7</version><E_base>9</E_base><e_factor>x</e_factor>",
            [](const GameRules& r) {
                EXPECT_EQ(r.version, 7);
                EXPECT_EQ(r.e_base, 1200);
                EXPECT_EQ(r.e_factor, 0.0f);
            } },
        { "<attack_tax2>12abc</attack_tax2><gamblechancedecrease> 0.25</gamblechancedecrease>",
            [](const GameRules& r) {
                EXPECT_EQ(r.attack_tax2, 12);
                EXPECT_EQ(r.gamblechancedecrease, 0.25f);
            } },
    };
    for (const Case& c : cases) {
        // The checks run inside lambdas, so a failure would not say which preset it belongs to
        // without this trace.
        SCOPED_TRACE(c.body);
        GameRules rules(MakeTextStream(Preset(c.body)));
        c.check(rules);
    }
}

TEST(GameRules, OnlyLevelsTwoToHundredAreRows)
{
    // Each name that must not become a row carries hp 1, so a stray row would be seen. The row for
    // level 2 also has a negative force, an unknown child and a perc too large for 16 bits.
    GameRules rules(MakeTextStream(Preset("<level0><hp>1</hp></level0><level1><hp>1</hp></level1>"
                                          "<level02><hp>1</hp></level02><level101><hp>1</hp></level101>"
                                          "<level5x><hp>1</hp></level5x><level2><hp>3</hp><force>-4</force>"
                                          "<perc>70000</perc><skill>2</skill><other>9</other></level2>"
                                          "<level100><hp>5</hp></level100>")));
    // Level 5 is asked for because of "level5x": its leading digit must not be taken as the level.
    // The others lie just outside the range 2 to 100 or at 0.
    for (int32_t level : { 0, 1, 5, 101 })
        EXPECT_EQ(rules.GetLevelEntry(level).hp, 0) << level;
    LevelEntry two = rules.GetLevelEntry(2);
    EXPECT_EQ(two.hp, 3);
    EXPECT_EQ(two.force, -4);
    EXPECT_EQ(two.perc, 4464);
    EXPECT_EQ(two.skill, 2);
    EXPECT_EQ(rules.GetLevelEntry(100).hp, 5);
}

TEST(GameRules, SumLevelTable)
{
    std::string body;
    for (int32_t level = 2; level <= 100; ++level) {
        std::string name = "level" + std::to_string(level);
        // Only hp varies with the level. The constant columns make their sums a plain count of the
        // rows, for instance 9 rows for the levels 2 to 10.
        body += "<" + name + "><hp>" + std::to_string(level) + "</hp><force>1</force><perc>2</perc><skill>-1</skill></"
            + name + ">";
    }
    GameRules rules(MakeTextStream(Preset(body)));
    // Past level 100 the last row is used again for each further level: 102 adds it twice, giving
    // hp 5049 + 200 and force 99 + 2. Without accumulation 102 simply gives row 100, whereas
    // GetLevelEntry has nothing above 100. At 40000 hp still fits in 32 bits, but perc and skill
    // wrap to 16 bits: 79998 becomes 14462 and -39999 becomes 25537.
    struct Case {
        int32_t level;
        bool cumulative;
        int32_t hp;
        int32_t force;
        int16_t perc;
        int16_t skill;
    };
    // Rows 2..100 hold hp = level: their sum is 5049.
    const Case cases[] = {
        { 0, true, 0, 0, 0, 0 },
        { 1, true, 0, 0, 0, 0 },
        { 0, false, 0, 0, 0, 0 },
        { 1, false, 0, 0, 0, 0 },
        { 2, true, 2, 1, 2, -1 },
        { 10, true, 54, 9, 18, -9 },
        { 10, false, 10, 1, 2, -1 },
        { 100, true, 5049, 99, 198, -99 },
        { 102, true, 5049 + 200, 101, 202, -101 },
        { 102, false, 100, 1, 2, -1 },
        { 40000, true, 5049 + 100 * 39900, 39999, static_cast<int16_t>(79998), static_cast<int16_t>(-39999) },
    };
    for (const Case& c : cases) {
        // Filled with sevens to show that the result replaces what was there: level 2 must give hp
        // 2, not 9, and levels 0 and 1 must write zeros.
        LevelEntry out { 7, 7, 7, 7 };
        rules.SumLevelTable(out, c.level, c.cumulative);
        EXPECT_EQ(out.hp, c.hp) << c.level << " " << c.cumulative;
        EXPECT_EQ(out.force, c.force) << c.level << " " << c.cumulative;
        EXPECT_EQ(out.perc, c.perc) << c.level << " " << c.cumulative;
        EXPECT_EQ(out.skill, c.skill) << c.level << " " << c.cumulative;
    }
}

TEST(GameRules, PointsOfOneLevelAndUpToALevel)
{
    std::string body;
    for (int32_t level = 2; level <= 100; ++level) {
        std::string name = "level" + std::to_string(level);
        body += "<" + name + "><perc>" + std::to_string(level % 3) + "</perc><skill>" + std::to_string(level)
            + "</skill></" + name + ">";
    }
    GameRules rules(MakeTextStream(Preset(body)));
    // Totals repeat row 100 for each level above it: 103 adds perc 1 and skill 100 three times,
    // giving 102 and 5349. At 32767 the perk total is 32766 and just fits, while the skill total
    // 3271749 wraps to -5051. Levels below 2 give nothing, negative ones included.
    struct Case {
        int16_t level;
        int16_t perks;
        int16_t skills;
        int16_t totalPerks;
        int16_t totalSkills;
    };
    // Levels 2..100 carry perc = level % 3 (99 rows summing to 99) and skill = level (summing to 5049).
    const Case cases[] = {
        { -5, 0, 0, 0, 0 },
        { 1, 0, 0, 0, 0 },
        { 2, 2, 2, 2, 2 },
        { 4, 1, 4, 2 + 0 + 1, 2 + 3 + 4 },
        { 100, 1, 100, 99, 5049 },
        { 103, 1, 100, 102, 5349 },
        { 32767, 1, 100, static_cast<int16_t>(99 + 32667), static_cast<int16_t>(5049 + 100 * 32667) },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules.PerkPointsAtLevel(c.level), c.perks) << c.level;
        EXPECT_EQ(rules.SkillPointsAtLevel(c.level), c.skills) << c.level;
        EXPECT_EQ(rules.TotalPerkPoints(c.level), c.totalPerks) << c.level;
        EXPECT_EQ(rules.TotalSkillPoints(c.level), c.totalSkills) << c.level;
    }
}

TEST(GameRules, ExperienceOfALevelAndLevelOfAnExperience)
{
    struct Case {
        int16_t level;
        int32_t exp;
    };
    // With base 100 and factor 1 each level costs 100 more than the one before: 100, 200, 300 and
    // 400, so level 5 begins at 1000.
    const Case thresholds[] = { { -1, 0 }, { 1, 0 }, { 2, 100 }, { 3, 300 }, { 4, 600 }, { 5, 1000 } };
    for (const Case& c : thresholds)
        EXPECT_EQ(ExpForLevel(c.level, 100, 1.0f), c.exp) << c.level;
    // Past 32 bits the experience holds at the limit.
    EXPECT_EQ(ExpForLevel(50, 2'000'000'000, 10.0f), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(ExpForLevel(50, -2'000'000'000, 10.0f), std::numeric_limits<int32_t>::min());
    // Converting a NaN to an integer is undefined in C++, so it has to be dealt with before the
    // conversion; the expected result is 0.
    EXPECT_EQ(ExpForLevel(5, 100, std::numeric_limits<float>::quiet_NaN()), 0);

    struct LevelCase {
        int32_t exp;
        int32_t base;
        int16_t level;
    };
    // The inverse of the thresholds above: a level is reached exactly at its threshold, so 299 is
    // still level 2 and 300 is level 3. Negative experience gives level 1, and the maximum passed
    // in caps the result at 50.
    const LevelCase levels[] = {
        { -7, 100, 1 },
        { 0, 100, 1 },
        { 99, 100, 1 },
        { 100, 100, 2 },
        { 299, 100, 2 },
        { 300, 100, 3 },
        { 999, 100, 4 },
        { std::numeric_limits<int32_t>::max(), 100, 50 },
        // Every level costs nothing: the search ends at the maximum.
        { 0, 0, 50 },
    };
    for (const LevelCase& c : levels)
        EXPECT_EQ(LevelForExp(c.exp, c.base, 1.0f, 50), c.level) << c.exp << " " << c.base;
    // The maximum is the largest value the type can hold, so the search has to end there without
    // counting one step further.
    EXPECT_EQ(LevelForExp(0, 0, 1.0f, std::numeric_limits<int16_t>::max()), std::numeric_limits<int16_t>::max());
    // Level 1 is the floor even when the maximum is lower.
    EXPECT_EQ(LevelForExp(5000, 100, 1.0f, 0), 1);
}

TEST(GameRules, SkillPercentGrowsTwoALevelUpToHundred)
{
    // The sniper rifle starts at level 5 and the pistol at the lowest 16-bit value. The shotgun
    // has no element and keeps the default start at level 1.
    GameRules rules(MakeTextStream(Preset("<skill_sniperrifle><enabledfromlevel>5</enabledfromlevel>"
                                          "</skill_sniperrifle><skill_pistol><enabledfromlevel>-32768"
                                          "</enabledfromlevel></skill_pistol>")));
    struct Case {
        int32_t skill;
        int32_t level;
        int16_t percent;
    };
    // The percentage is twice the number of levels from the enabling level on, counting that level
    // itself: at 9 the sniper rifle has 5 levels and 10 percent, at 54 it has 50 and reaches 100.
    // The largest level and the pistol's extreme start are both expected to give 0, not the cap of
    // 100. Skill indexes outside the table give 0 too.
    const Case cases[] = {
        { kSniper, 4, 0 },
        { kSniper, 5, 2 },
        { kSniper, 9, 10 },
        { kSniper, 53, 98 },
        { kSniper, 54, 100 },
        { kSniper, -5, 0 },
        { kSniper, std::numeric_limits<int32_t>::max(), 0 },
        { kShotgun, 1, 2 },
        { kPistol, 1, 0 },
        { -1, 50, 0 },
        { kSkillCount, 50, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules.GetSkillPercent(c.skill, c.level), c.percent) << c.skill << " at " << c.level;
}

TEST(GameRules, SkillActionValues)
{
    // The variants "Accuracy" and "skill_Pistol" differ only in case and must not overwrite or add
    // a factor.
    GameRules rules(MakeTextStream(Preset("<skill_pistol><distance_max>0.05</distance_max><accuracy>0.005</accuracy>"
                                          "<Accuracy>9</Accuracy></skill_pistol><skill_Pistol><power>1</power>"
                                          "</skill_Pistol>")));
    StatBonus bonus;
    bonus.skills[kPistol] = 20;
    StatBonus negative;
    negative.skills[kPistol] = -20;
    struct Case {
        int32_t action;
        int32_t skill;
        const StatBonus* bonus;
        float value;
    };
    // The value is the skill's points times the factor of the action: 20 points at 0.05 give 1 and
    // at 0.005 give 0.1. Negative points, a missing bonus and indexes outside the tables all give
    // 0.
    const Case cases[] = {
        { kDistanceMax, kPistol, &bonus, 20 * 0.05f },
        { kAccuracy, kPistol, &bonus, 20 * 0.005f },
        { kDistanceMax, kPistol, &negative, 0 },
        { kDistanceMax, -1, &bonus, 0 },
        { kDistanceMax, kPistol, nullptr, 0 },
        { 8, kPistol, &bonus, 0 },
        { kSkillActionCount, kPistol, &bonus, 0 },
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(rules.GetSkillActionValue(c.action, c.skill, c.bonus), c.value) << c.action << " " << c.skill;
    // Points never come out below zero, which is why the negative bonus gave no negative value
    // above.
    EXPECT_EQ(rules.GetSkillPoints(kPistol, &negative), 0);
    EXPECT_EQ(rules.GetSkillPoints(kPistol, &bonus), 20);
}

// Skill texts with whole-number values, so that the lines read plainly.
void WriteSkillTexts()
{
    std::filesystem::create_directories(kLanguageFolder);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before anyone reads it. The "emptyskill" branch holds the plain names and the "skill" branch
    // the formats that take a value.
    std::ofstream(std::string(kLanguageFolder) + "/english.xml")
        << "<hierarchy><emptyskill><improves>Improves:</improves><accuracy>accuracy</accuracy>"
           "<distance_max>range</distance_max></emptyskill><skill><accuracy>Accuracy +%.0f%%</accuracy>"
           "<distance_max>Range +%.0f</distance_max></skill></hierarchy>";
    // The configuration is shared by the whole process and is not put back, so these settings stay
    // for the tests that run afterwards.
    ConfigData& settings = *Config::Instance()->data;
    settings.language = "English";
    settings.languageDetected = true;
}

TEST(GameRules, SkillTexts)
{
    // Comes before any text is built, since the lines are taken from the file it writes.
    WriteSkillTexts();
    GameRules rules(MakeTextStream(Preset("<skill_pistol><distance_max>0.05</distance_max><accuracy>0.005</accuracy>"
                                          "<power>0.000001</power></skill_pistol>")));
    StatBonus twenty;
    twenty.skills[kPistol] = 20;
    twenty.skills[kShotgun] = 20;
    StatBonus none;
    struct Case {
        int32_t skill;
        const StatBonus* bonus;
        bool generic;
        const char* text;
    };
    // The first case turns 20 * 0.005 = 0.1 into "10%", so accuracy is shown times 100, while 20 *
    // 0.05 = 1 is shown as it is. Lines follow the order of the actions, not of the preset, where
    // distance_max comes first. Without points the generic text appears even when it was not asked
    // for. A skill without factors gives just the heading, or nothing when it has points.
    const Case cases[] = {
        { kPistol, &twenty, false, "Accuracy +10%\nRange +1" },
        { kPistol, &twenty, true, "Improves:\naccuracy\nrange" },
        { kPistol, &none, false, "Improves:\naccuracy\nrange" },
        { kPistol, nullptr, true, "Improves:\naccuracy\nrange" },
        { kShotgun, nullptr, true, "Improves:" },
        { kShotgun, &twenty, false, "" },
        { -1, &twenty, false, "" },
    };
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    for (const Case& c : cases)
        EXPECT_EQ(rules.BuildSkillText(c.skill, c.bonus, c.generic), c.text) << c.skill << " " << c.generic;
    // The values must suit the formats in the file; a mismatch would be logged and not fail the
    // comparison by itself.
    EXPECT_FALSE(capture->Contains("Text format does not match"));
}

TEST(GameRules, ProjectPreset)
{
    // The project's data has to be in place before the singleton is asked for; an empty string
    // means that it is.
    ASSERT_EQ(LinkProjectData(), "");
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    GameRules* rules = GameRules::Instance();

    EXPECT_FALSE(capture->Contains("Skill preset is corrupt."));
    EXPECT_FALSE(capture->Contains("AwardManager::Parse() failed"));
    // An empty but valid preset gives the defaults without the corrupt message.
    GameRules defaults(MakeTextStream(Preset("")));
    // Each scalar key is in the file, with a value of its own where the default would not show it.
    EXPECT_NE(rules->version, defaults.version);
    EXPECT_NE(rules->e_base, defaults.e_base);
    EXPECT_NE(rules->e_factor, defaults.e_factor);
    EXPECT_NE(rules->gambleenabled, defaults.gambleenabled);
    EXPECT_NE(rules->market_duration_auction_bidding, defaults.market_duration_auction_bidding);
    EXPECT_EQ(rules->market_duration_buying, 6 * 36'000'000'000);
    for (int32_t level = 2; level <= 50; ++level) {
        LevelEntry row = rules->GetLevelEntry(level);
        EXPECT_GT(row.hp, 0) << level;
        EXPECT_GT(row.skill, 0) << level;
    }
    // Looks up both indexes by name, so the checks below do not depend on the order of the tables.
    // A name that is not found gives the index just past the end.
    auto factor = [&](const char* skill, const char* action) {
        int32_t s = static_cast<int32_t>(std::find(SkillNames.begin(), SkillNames.end(), std::string(skill)) - SkillNames.begin());
        int32_t a = static_cast<int32_t>(
            std::find(SkillActionNames.begin(), SkillActionNames.end(), std::string(action)) - SkillActionNames.begin());
        return rules->GetSkillActionFactor(s, a);
    };
    for (const char* firearm : { "pistol", "shotgun", "submachinegun", "assaultrifle", "sniperrifle", "heavygun" }) {
        EXPECT_NE(factor(firearm, "accuracy"), 0.0f) << firearm;
        EXPECT_NE(factor(firearm, "distance_max"), 0.0f) << firearm;
    }
    EXPECT_NE(factor("grenade", "mindamagepercent"), 0.0f);
    EXPECT_NE(factor("grenade", "maxdamagepercent"), 0.0f);
    EXPECT_NE(factor("medikit", "power"), 0.0f);
    EXPECT_NE(factor("melee", "critical_chance"), 0.0f);
    EXPECT_NE(factor("melee", "critical_power"), 0.0f);
}

}
