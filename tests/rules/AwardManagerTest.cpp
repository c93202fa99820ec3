/*
 * Checks how award settings are read from XML into a table indexed by award kind, each setting
 * holding a factor, a calculation type and a row of levels. Parsing runs from the manager to a
 * setting and on to its levels, and a missing or empty element at any of these stages logs a
 * warning and leaves defaults. Most tests fill a manager or setting of their own. The first and
 * last use the shared instance, and the last checks the project's real data as loaded by the game
 * rules.
 */
#include "rules/AwardManager.h"
#include "rules/GameRules.h"
#include "support/LogCapture.h"
#include "support/ProjectData.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compares field by field against a freshly built level, so the default values aren't repeated
// here. A field added to AwardLevelSetting must be added here too, or changes to it go unnoticed.
bool IsDefault(const AwardLevelSetting& level)
{
    const AwardLevelSetting defaults;
    return level.counter == defaults.counter && level.exp == defaults.exp && level.artrank == defaults.artrank
        && level.artmaxlevel == defaults.artmaxlevel && level.protoid == defaults.protoid
        && level.ability == defaults.ability && level.abilitycnt == defaults.abilitycnt
        && level.money == defaults.money;
}

TEST(AwardManager, ParseWarnsAboutAMissingOrEmptyElement)
{
    struct Case {
        IntrusivePtr<XMLElement> element;
        bool warned;
    };
    const Case cases[] = {
        { nullptr, true },
        { ParseXmlText("<awards></awards>"), true },
        { ParseXmlText("<awards><award0><factor>1</factor></award0></awards>"), false },
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps a warning from the case before from being counted
        // again.
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        AwardManager::Instance()->Parse(c.element);
        EXPECT_EQ(capture->ContainsAtLevel("AwardManager::Parse() failed", LogLevelWarning.value), c.warned);
    }
}

TEST(AwardManager, ReadsOnlyChildrenNamedAfterAKind)
{
    struct Case {
        const char* name;
        int32_t kind;
    };
    // Names are compared whole, not read as a number after "award": "award01" is refused although
    // it would give 1. Kinds run from 0 to 17, so "award18" is refused as well.
    const Case cases[] = {
        { "award0", 0 },
        { "award9", 9 },
        { "award17", 17 },
        { "award18", -1 },
        { "award01", -1 },
        { "Award3", -1 },
        { "award", -1 },
        { "level1", -1 },
    };
    for (const Case& c : cases) {
        AwardManager manager;
        const std::string name = c.name;
        manager.Parse(ParseXmlText("<awards><" + name + "><factor>2.5</factor><level1><counter>7</counter></level1></"
            + name + "></awards>"));
        for (int32_t kind = 0; kind < static_cast<int32_t>(kAwardKindCount); ++kind) {
            const AwardSetting& setting = manager.GetSetting(kind);
            // For a refused name the expected kind is -1, which the loop never reaches, so every
            // setting must still hold its defaults.
            EXPECT_EQ(setting.factor, kind == c.kind ? 2.5f : 1.0f) << c.name << " " << kind;
            EXPECT_EQ(setting.levels[1].counter, kind == c.kind ? 7 : 0) << c.name << " " << kind;
        }
    }
}

TEST(AwardManager, KindsOutsideTheTableGiveTheDefaults)
{
    AwardManager manager;
    manager.Parse(ParseXmlText("<awards><award0><factor>3</factor><calctype>2</calctype></award0>"
                               "<award17><factor>4</factor></award17></awards>"));
    EXPECT_EQ(manager.GetSetting(AWARD_DANGEROUS_ONE).factor, 3.0f);
    EXPECT_EQ(manager.GetSetting(AWARD_DANGEROUS_ONE).calctype, 2);
    EXPECT_EQ(manager.GetSetting(AWARD_ACHIEVER).factor, 4.0f);
    // Numbers just below and just past the table, and one far beyond it, must yield a default
    // setting rather than read outside the array. The first and last entries are filled
    // beforehand, so falling back to either of them would show.
    for (int32_t kind : { -1, 18, 1000 }) {
        const AwardSetting& setting = manager.GetSetting(kind);
        EXPECT_EQ(setting.factor, 1.0f) << kind;
        EXPECT_EQ(setting.calctype, 0) << kind;
        for (const AwardLevelSetting& level : setting.levels)
            EXPECT_TRUE(IsDefault(level)) << kind;
    }
}

TEST(AwardManager, LevelFieldsConvertTheirTexts)
{
    struct Case {
        const char* name;
        const char* text;
        // Picks the field a case looks at. Lambdas without captures convert to this pointer, but
        // only if they return exactly int32_t, which is why the narrower fields are widened in
        // theirs.
        int32_t (*field)(const AwardLevelSetting&);
        int32_t value;
    };
    const auto counter = [](const AwardLevelSetting& level) { return level.counter; };
    const auto exp = [](const AwardLevelSetting& level) { return level.exp; };
    const auto money = [](const AwardLevelSetting& level) { return level.money; };
    const auto artrank = [](const AwardLevelSetting& level) { return level.artrank; };
    const auto artmaxlevel = [](const AwardLevelSetting& level) { return int32_t { level.artmaxlevel }; };
    const auto protoid = [](const AwardLevelSetting& level) { return int32_t { level.protoid }; };
    const auto ability = [](const AwardLevelSetting& level) { return level.ability; };
    const auto abilitycnt = [](const AwardLevelSetting& level) { return level.abilitycnt; };
    // Numbers are read from the front up to the first character that doesn't fit: "12abc" gives
    // 12, leading spaces are skipped, and text without a number gives 0. Values cut to 16 bits
    // wrap, so 70000 becomes 4464 and 65535 becomes -1. This also happens to abilitycnt, although
    // its field is an int32_t. Ability names must match exactly, or the result is -1.
    const Case cases[] = {
        { "counter", "12abc", counter, 12 },
        { "counter", "abc", counter, 0 },
        { "counter", " -8", counter, -8 },
        { "exp", "100000", exp, 100000 },
        { "money", "", money, 0 },
        { "artrank", "3", artrank, 3 },
        { "artmaxlevel", "70000", artmaxlevel, 4464 },
        { "artmaxlevel", "x", artmaxlevel, 0 },
        { "protoid", "65535", protoid, -1 },
        { "abilitycnt", "70000", abilitycnt, 4464 },
        { "ability", "friend", ability, 3 },
        { "ability", "clanpower5", ability, 18 },
        { "ability", "", ability, -1 },
        { "ability", "Friend", ability, -1 },
        { "ability", "flying", ability, -1 },
    };
    for (const Case& c : cases) {
        AwardLevelSetting level;
        const std::string name = c.name;
        level.Parse(ParseXmlText("<level1><" + name + ">" + c.text + "</" + name + "></level1>"));
        EXPECT_EQ(c.field(level), c.value) << c.name << " " << c.text;
    }
}

TEST(AwardManager, MissingLevelsKeepTheirDefaults)
{
    AwardSetting setting;
    setting.Parse(ParseXmlText("<award2><factor>0.5</factor><calctype>1</calctype>"
                               "<level0><counter>5</counter></level0>"
                               "<level1><counter>10</counter><ability>extraexp</ability></level1>"
                               "<level2><money>20</money></level2>"
                               "<level4><artmaxlevel>12</artmaxlevel></level4>"
                               "<level5><counter>50</counter></level5></award2>"));
    EXPECT_EQ(setting.factor, 0.5f);
    EXPECT_EQ(setting.calctype, 1);
    // Level 0 keeps its defaults even though the XML gives it a counter of 5, since reading starts
    // at level 1.
    EXPECT_TRUE(IsDefault(setting.levels[0]));
    EXPECT_EQ(setting.levels[1].counter, 10);
    EXPECT_EQ(setting.levels[1].ability, 1);
    // The element for level 1 doesn't mention artmaxlevel, so the default of 40 stays.
    EXPECT_EQ(setting.levels[1].artmaxlevel, 40);
    EXPECT_EQ(setting.levels[2].money, 20);
    // A level takes nothing from the one before it: the counter is 0 here, not the 10 of level 1.
    EXPECT_EQ(setting.levels[2].counter, 0);
    // There is no level3 element, and the gap neither stops the reading nor shifts level 4 into
    // its place.
    EXPECT_TRUE(IsDefault(setting.levels[3]));
    EXPECT_EQ(setting.levels[4].artmaxlevel, 12);
    EXPECT_EQ(setting.levels[4].ability, -1);
}

TEST(AwardManager, EmptySettingsAndLevelsAreLogged)
{
    struct Case {
        const char* xml;
        const char* warning;
    };
    // A level holding only text, such as 8, counts as empty, because its values are expected in
    // child elements.
    const Case cases[] = {
        { "<awards><award0></award0></awards>", "AwardSetting::Parse() failed" },
        { "<awards><award0><level1></level1></award0></awards>", "AwardLevelSetting::Parse() failed" },
        { "<awards><award0><level1>8</level1></award0></awards>", "AwardLevelSetting::Parse() failed" },
    };
    for (const Case& c : cases) {
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        AwardManager manager;
        manager.Parse(ParseXmlText(c.xml));
        EXPECT_TRUE(capture->ContainsAtLevel(c.warning, LogLevelWarning.value)) << c.xml;
        EXPECT_TRUE(IsDefault(manager.GetSetting(0).levels[1])) << c.xml;
    }
    // Settings and levels can also be parsed on their own, and a null element there must warn
    // rather than crash.
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    AwardSetting setting;
    setting.Parse(nullptr);
    AwardLevelSetting level;
    level.Parse(nullptr);
    EXPECT_TRUE(capture->ContainsAtLevel("AwardSetting::Parse() failed", LogLevelWarning.value));
    EXPECT_TRUE(capture->ContainsAtLevel("AwardLevelSetting::Parse() failed", LogLevelWarning.value));
}

TEST(AwardManager, ShippedPresetFillsEveryAward)
{
    // Returns an error text, so an empty string means the project's data is in place. Without it
    // the checks below would have nothing to read.
    ASSERT_EQ(LinkProjectData(), "");
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    // The call is made for its effect of loading the rules, which fills the shared AwardManager.
    // The capture has to be attached before it to catch warnings from the load.
    GameRules::Instance();
    EXPECT_EQ(capture->TextsFromLevel(LogLevelWarning.value), "");
    for (int32_t kind = 0; kind < static_cast<int32_t>(kAwardKindCount); ++kind) {
        const AwardSetting& setting = AwardManager::Instance()->GetSetting(kind);
        EXPECT_GT(setting.factor, 0.0f) << kind;
        EXPECT_TRUE(IsDefault(setting.levels[0])) << kind;
        // Counters must rise strictly from level to level. Level 0 has the default of 0, so level
        // 1 needs at least 1.
        for (size_t level = 1; level < AwardSetting::kLevelCount; ++level)
            EXPECT_GT(setting.levels[level].counter, setting.levels[level - 1].counter) << kind << " " << level;
    }
    // 1 is the number of the "extraexp" ability, so this confirms that a name in the real data was
    // resolved and not left at -1.
    EXPECT_EQ(AwardManager::Instance()->GetSetting(AWARD_DANGEROUS_ONE).levels[4].ability, 1);
}

}
