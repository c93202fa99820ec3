/*
 * Tests the clan record and its feature table: member limit, price, stats and dates, then feature
 * kinds, raising rules and the markup shown for icons, buttons, effects and hints. A feature is an
 * index into ClanFeatures entries, each with a level and a cap, and negative levels stand for
 * states, not amounts. Most tests set one entry through WithLevel and compare the results with a
 * table. The hint tests also need the real language texts, which their fixture links and selects
 * first.
 */
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "model/lobby/ClanData.h"
#include "support/LobbyWire.h"
#include "support/ProjectData.h"

#include <gtest/gtest.h>

namespace {

// Negative levels are states: -1 is owned but waiting to be applied, -2 is marked to be discarded.
// Code that tests for "not zero" and code that tests for "above zero" therefore differ on them.
constexpr int8_t kReady = -1;
constexpr int8_t kDiscard = -2;
// The constants from here on are positions in the feature table. The kinds test ties some of them
// to names through FindByName, so a reordered table shows up there.
constexpr size_t kLockout = 0;
constexpr size_t kReshuffle = 1;
constexpr size_t kIntolerance = 2;
constexpr size_t kBleeding = 3;
constexpr size_t kEnclave = 4;
constexpr size_t kStunRecovery = 8;
constexpr size_t kBlindRecovery = 9;
constexpr size_t kPoisonRecovery = 10;
constexpr size_t kGainAction = 13;
constexpr size_t kArmadillo = 15;
constexpr size_t kNakedTruth = 17;
constexpr size_t kNobility = 18;

// All other entries keep their defaults, so a result depends on this one feature. The index is not
// checked and must be below kCount.
ClanFeatures WithLevel(size_t index, int8_t level, int8_t cap = 0)
{
    ClanFeatures features;
    features.entries[index].level = level;
    features.entries[index].cap = cap;
    return features;
}

IntrusivePtr<MemoryFile> ClanDataRewound(const Bytes& bytes)
{
    IntrusivePtr<MemoryFile> stream = Stream(bytes);
    stream->Seek(0, BaseFile::kSeekBegin);
    return stream;
}

TEST(ClanDataRecord, MembersPriceStatsAndDates)
{
    ClanData clan(3, 42, "Wolves");
    clan.stats[ClanData::kStatBoughtMembers] = 2;
    // Extra places are counted from the cap; the level is left alone here. Taking the 2 bought
    // members and the cap of 3 from 15 leaves 10.
    clan.features.entries[ClanFeatures::kExtraMembers].cap = 3;
    EXPECT_EQ(clan.GetMaxMembers(), 15);
    EXPECT_EQ(clan.GetEnlargePrice(), 40000);
    clan.stats[ClanData::kStatBoughtMembers] = 0;
    // The price follows the bought members alone: 20000 at 0 and 40000 at 2, with the cap at 3
    // both times.
    EXPECT_EQ(clan.GetEnlargePrice(), 20000);

    clan.stats[0] = 11;
    clan.stats[7] = 17;
    EXPECT_EQ(clan.GetStat(0), 11);
    EXPECT_EQ(clan.GetStat(7), 17);
    // Index 7 is the last stat, and the one past it reads as 0.
    EXPECT_EQ(clan.GetStat(8), 0);

    EXPECT_FALSE(clan.changed);
    // Taken from the record, so the test holds whatever date the constructor stores.
    const int64_t created = clan.dates[0];
    clan.SetDate(0, created);
    EXPECT_FALSE(clan.changed) << "the same date";
    // Calls that must leave the flag alone come first, because nothing in this test resets it once
    // it is set.
    clan.SetDate(3, 99);
    EXPECT_FALSE(clan.changed) << "no such date";
    clan.SetDate(1, 99);
    EXPECT_TRUE(clan.changed);
    EXPECT_EQ(clan.dates[1], 99);
    EXPECT_EQ(clan.dates[0], created);
}

TEST(ClanDataRecord, AShortFormKeepsLeaderDescriptionAndMedals)
{
    BaseFile::ShortStringLengths = true;
    ClanData clan;
    ASSERT_TRUE(clan.Read(*ClanDataRewound(ClanDataWire(false, 5, "Own", "About us"))));
    // Holding this pointer keeps the first list alive, so a newly made list could not get the same
    // address and pass the comparison at the end.
    const IntrusivePtr<ClanMedalList> medals = clan.medals;
    // The short form brings a new name but must not wipe what only the full form carried. The
    // leader id 42 is not passed here and comes from the ClanDataWire helper.
    ASSERT_TRUE(clan.Read(*ClanDataRewound(ClanDataWire(true, 5, "Renamed", ""))));
    EXPECT_EQ(clan.name, "Renamed");
    EXPECT_EQ(clan.GetDescription(), "About us");
    EXPECT_EQ(clan.GetLeaderId(), 42);
    EXPECT_EQ(clan.medals, medals);
}

TEST(ClanFeaturesTable, KindsUnitsNamesAndOutOfRange)
{
    struct Case {
        size_t index;
        const char* name;
        int32_t kind;
        int32_t maxLevel;
        int32_t units;
    };
    // The columns are name, kind, maximum level and required units. The cases below treat kind 0
    // as clan-wide, 1 as passive and 2 as active.
    const Case cases[] = {
        { kLockout, "b_lockout", 1, 10, 0 },
        { kReshuffle, "b_reshuffle", 0, 10, 0 },
        { ClanFeatures::kSatellite, "b_satellite", 2, 10, 1 },
        { ClanFeatures::kTeleport, "b_teleport", 2, 10, 2 },
        { ClanFeatures::kVampirism, "b_vampirism", 2, 10, 2 },
        { kGainAction, "b_gainaction", 2, 1, 1 },
        { kArmadillo, "b_armadillo", 1, 1, 0 },
        { ClanFeatures::kExtraMembers, "b_extramembers", 0, 14, 0 },
    };
    for (const Case& test : cases) {
        EXPECT_EQ(ClanFeatures::FindByName(test.name), static_cast<int32_t>(test.index)) << test.name;
        EXPECT_EQ(ClanFeatures::GetKind(test.index), test.kind) << test.name;
        EXPECT_EQ(ClanFeatures::GetMaxLevel(test.index), test.maxLevel) << test.name;
        EXPECT_EQ(ClanFeatures::GetRequiredUnits(test.index), test.units) << test.name;
    }
    // Lookup is exact: a capital, a missing prefix or a trailing space each give -1.
    for (const char* unknown : { "", "b_Teleport", "teleport", "b_teleport " })
        EXPECT_EQ(ClanFeatures::FindByName(unknown), -1) << unknown;

    ClanFeatures features = WithLevel(ClanFeatures::kTeleport, 3);
    // Starts at the first index past the end. Each accessor must return a neutral value there: -1
    // for the kind, 0 for numbers and an empty string for texts.
    for (size_t outside : { ClanFeatures::kCount, size_t { 255 }, size_t { 100000 } }) {
        EXPECT_EQ(ClanFeatures::GetKind(outside), -1);
        EXPECT_EQ(ClanFeatures::GetMaxLevel(outside), 0);
        EXPECT_EQ(ClanFeatures::GetRequiredUnits(outside), 0);
        EXPECT_EQ(features.GetLevel(outside), 0);
        EXPECT_EQ(features.GetBonus(outside), 0);
        EXPECT_EQ(ClanFeatures::FormatIcon(outside, true), "");
        EXPECT_EQ(ClanFeatures::FormatTitle(outside, true), "");
        EXPECT_EQ(features.FormatButton(outside, true), "");
        EXPECT_EQ(features.FormatEffect(outside), "");
        EXPECT_EQ(features.FormatHint(outside), "");
    }
}

TEST(ClanFeaturesTable, CollectActiveTakesEveryStateButZero)
{
    ClanFeatures features;
    features.entries[ClanFeatures::kSatellite].level = 2;
    features.entries[ClanFeatures::kTeleport].level = kDiscard;
    features.entries[ClanFeatures::kVampirism].level = kReady;
    // A cap without a level is not ownership, so this feature appears in neither result.
    features.entries[ClanFeatures::kConcentration].cap = 5;
    features.entries[kLockout].level = 1;
    // The 99 already in the vector must survive, since CollectActive appends to it. Satellite,
    // teleport and vampirism follow in index order, the last two through their negative states.
    std::vector<int16_t> active { 99 };
    features.CollectActive(2, active);
    EXPECT_EQ(active, (std::vector<int16_t> { 99, 5, 6, 11 }));
    std::vector<int16_t> passive;
    features.CollectActive(1, passive);
    EXPECT_EQ(passive, std::vector<int16_t> { 0 });
}

TEST(ClanFeaturesTable, CanRaiseAnyBelowCapMaximumAndLimit)
{
    struct Case {
        const char* name;
        size_t index;
        int8_t level;
        int8_t cap;
        int32_t limit;
        bool result;
    };
    const Case cases[] = {
        { "nothing capped", kLockout, 0, 0, 5, false },
        { "below cap and limit", kLockout, 2, 4, 3, true },
        { "the limit holds it", kLockout, 3, 4, 3, false },
        { "the cap holds it", kLockout, 4, 4, 5, false },
        { "the maximum level holds it", kGainAction, 1, 5, 5, false },
        { "extra members never count", ClanFeatures::kExtraMembers, 0, 10, 5, false },
        { "a special state is below", ClanFeatures::kTeleport, kReady, 2, 1, true },
    };
    // A feature counts when its level is below the smallest of cap, maximum level and limit. Level
    // 2 with cap 4 and limit 3 passes as 2 < 3, while level 3 does not. A ready feature at -1 lies
    // below min(2, 1) = 1 and counts too.
    for (const Case& test : cases)
        EXPECT_EQ(WithLevel(test.index, test.level, test.cap).CanRaiseAny(test.limit), test.result) << test.name;
}

TEST(ClanFeaturesText, IconsButtonsAndEffects)
{
    EXPECT_EQ(ClanFeatures::FormatIcon(ClanFeatures::kTeleport, true), "#{b_teleport}");
    EXPECT_EQ(ClanFeatures::FormatIcon(ClanFeatures::kTeleport, false), "#{b_teleport_s}");

    struct Button {
        size_t index;
        int8_t level;
        bool large;
        const char* text;
    };
    // The state picture is appended after the icon, with an offset of -48 for large icons and -32
    // for small ones. Armadillo shows the apply picture at levels 0 and 1 alike, whereas vampirism
    // at level 3 shows the icon alone.
    const Button buttons[] = {
        { ClanFeatures::kTeleport, kDiscard, true, "#{b_teleport}#{<-48}#{btn_discard}" },
        { ClanFeatures::kTeleport, kReady, false, "#{b_teleport_s}#{<-32}#{btn_apply}" },
        { kArmadillo, 1, true, "#{b_armadillo}#{<-48}#{btn_apply}" },
        { kArmadillo, 0, false, "#{b_armadillo_s}#{<-32}#{btn_apply}" },
        { ClanFeatures::kVampirism, 3, true, "#{b_vampirism}" },
        { kReshuffle, kDiscard, false, "#{b_reshuffle_s}#{<-32}#{btn_discard}" },
    };
    for (const Button& test : buttons) {
        EXPECT_EQ(WithLevel(test.index, test.level).FormatButton(test.index, test.large), test.text)
            << test.index << " " << int(test.level);
    }

    struct Effect {
        size_t index;
        int8_t level;
        const char* text;
    };
    // The satellite side fits (level + 1) / 2 in whole numbers: 1 gives 1, 5 gives 3 and 10 gives
    // 5. The percentages grow with the level, as with nobility, where 7 gives 14 here and 2 gives
    // 4 in the hint test. Level 0, negative states and features without a measurable effect give
    // an empty text.
    const Effect effects[] = {
        { ClanFeatures::kSatellite, 1, "1x1" },
        { ClanFeatures::kSatellite, 5, "3x3" },
        { ClanFeatures::kSatellite, 10, "5x5" },
        { kIntolerance, 3, "+3" },
        { kBleeding, 4, "-20%" },
        { kEnclave, 2, "-6%" },
        { ClanFeatures::kConcentration, 2, "60%" },
        { kStunRecovery, 3, "-24%" },
        { kBlindRecovery, 1, "-10%" },
        { kPoisonRecovery, 10, "-100%" },
        { ClanFeatures::kRetaliation, 2, "-20%" },
        { ClanFeatures::kMarauder, 3, "30%" },
        { kNakedTruth, 2, "+20%" },
        { kNobility, 7, "-14%" },
        { ClanFeatures::kExtraMembers, 12, "+12" },
        { ClanFeatures::kTeleport, 5, "" },
        { kLockout, 5, "" },
        { kBleeding, 0, "" },
        { kBleeding, kReady, "" },
        { ClanFeatures::kSatellite, kDiscard, "" },
    };
    for (const Effect& test : effects)
        EXPECT_EQ(WithLevel(test.index, test.level).FormatEffect(test.index), test.text) << test.index;
}

class ClanFeaturesHint : public testing::Test {
protected:
    ClanFeaturesHint()
    {
        // The files must be linked before a language can be loaded from them. EXPECT is used
        // because ASSERT returns from the function, which a constructor does not allow.
        EXPECT_EQ(LinkProjectData({ "language" }), "");
        EXPECT_TRUE(LanguageResources::Instance()->SwitchTo(0));
    }

    // Adds the section prefix, so the tests can name keys as the feature table does.
    static std::string Key(const std::string& key) { return LanguageResources::Instance()->GetText("ClanFeatures." + key); }
};

TEST_F(ClanFeaturesHint, TitleAndHintByStateAndKind)
{
    // Stops here if the texts did not load. Most hints below are built from the same keys, so
    // empty texts could agree on both sides.
    ASSERT_EQ(Key("b_teleport"), "Teleport");
    EXPECT_EQ(ClanFeatures::FormatTitle(ClanFeatures::kTeleport, false), "Teleport");
    EXPECT_EQ(ClanFeatures::FormatTitle(ClanFeatures::kTeleport, true), "#[@1]#[*0]#{!0xFF00FFFF}Teleport");

    const std::string effectLine = "\n#[*0]#[@2]#{!0xFFFFFF00!0xFFFFFF00!0xFFFFFFFF!0xFFFFFFFF}";
    // The two lines that open each hint: large icon, then title in its decorated form.
    const auto head = [](size_t index) {
        return "#[*0]" + ClanFeatures::FormatIcon(index, true) + "\n#[*0]" + ClanFeatures::FormatTitle(index, true);
    };
    struct Case {
        const char* name;
        size_t index;
        int8_t level;
        int8_t cap;
        std::string hint;
    };
    // The order after the head is level, action point cost, description, effect, then a closing
    // message. The level line needs an owned level and more than one possible level, so the
    // one-level action gain omits it. Ready and discarded features omit level and effect and close
    // with their state message. Clan-wide features close with clanbonusmsg4, owned or not.
    const Case cases[] = {
        { "owned active vampirism", ClanFeatures::kVampirism, 4, 7,
            head(ClanFeatures::kVampirism) + "\n" + FormatText(Key("clanbonuslevel"), { 4, 7 }) + "\n"
                + FormatText(Key("clanbonusap"), { 6 }) + "\n" + Key("hint_b_vampirism") },
        { "owned active satellite", ClanFeatures::kSatellite, 3, 3,
            head(ClanFeatures::kSatellite) + "\n" + FormatText(Key("clanbonuslevel"), { 3, 3 }) + "\n"
                + Key("hint_b_satellite") + effectLine + "2x2" },
        { "owned action gain of one level", kGainAction, 1, 1, head(kGainAction) + "\n" + Key("hint_b_gainaction") },
        { "to be discarded", ClanFeatures::kTeleport, kDiscard, 5,
            head(ClanFeatures::kTeleport) + "\n" + Key("hint_b_teleport") + "\n" + Key("clanbonusmsg2") },
        { "ready to apply", kBleeding, kReady, 5,
            head(kBleeding) + "\n" + Key("hint_b_bleeding") + "\n" + Key("clanbonusmsg1") },
        { "clan-wide feature", kNobility, 2, 4,
            head(kNobility) + "\n" + FormatText(Key("clanbonuslevel"), { 2, 4 }) + "\n" + Key("hint_b_nobility")
                + effectLine + "-4%" + "\n" + Key("clanbonusmsg4") },
        { "clan-wide feature not owned", kReshuffle, 0, 0,
            head(kReshuffle) + "\n" + Key("hint_b_reshuffle") + "\n" + Key("clanbonusmsg4") },
    };
    for (const Case& test : cases)
        EXPECT_EQ(WithLevel(test.index, test.level, test.cap).FormatHint(test.index), test.hint) << test.name;

    // Written out in full because the table above builds its expectations with the same formatters
    // and would not notice a change in both.
    EXPECT_EQ(WithLevel(ClanFeatures::kVampirism, 4, 7).FormatHint(ClanFeatures::kVampirism),
        "#[*0]#{b_vampirism}\n#[*0]#[@1]#[*0]#{!0xFF00FFFF}Vampirism\nLevel 4 of 7\nCosts 6 #{ap}\n"
        "The selected unit takes health from an adjacent enemy.");
}

TEST_F(ClanFeaturesHint, EveryFeatureHasItsTexts)
{
    // Runs over the whole name table, so a feature added without a title or description text fails
    // here by name.
    for (size_t index = 0; index < ClanFeatures::kCount; ++index) {
        EXPECT_NE(Key(ClanBonusNames[index]), "") << ClanBonusNames[index];
        EXPECT_NE(Key(std::string("hint_") + ClanBonusNames[index]), "") << ClanBonusNames[index];
    }
    for (const char* key : { "clanbonuslevel", "clanbonusap", "clanbonusmsg1", "clanbonusmsg2", "clanbonusmsg4" })
        EXPECT_NE(Key(key), "") << key;
}

} // namespace
