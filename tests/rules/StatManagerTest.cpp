/*
 * Exercises the manager that holds a unit's or clan's perks and skill points, along with the texts
 * built from them. The fixture writes a small world of perks, level gains and language texts, and
 * the tests then build managers through Owning and set skill points directly. Perk ids are
 * resolved through the prototype repository by owner kind, so one id can mean different perks for
 * a unit and a clan. Perks and points are summed into a StatBonus, and the requirement checks
 * depend on such sums and on the given level. Removal, validation and change counts build on those
 * same requirement rules.
 */
#include "rules/StatManager.h"
#include "core/app/Application.h"
#include "rules/PrototypeRepository.h"
#include "support/Bytes.h"
#include "support/LogCapture.h"
#include "core/app/Config.h"
#include "rules/StatTexts.h"
#include "support/SceneGraphFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr int32_t kStatHp = 2;
constexpr int32_t kStatMaxStuffWeight = 0;
constexpr int32_t kStatAccuracy = 8;
constexpr int32_t kSkillHeavyGun = 8;
constexpr int32_t kSkillTrap = 10;
constexpr int32_t kSkillPistol = 1;
constexpr int32_t kStatCriticalChance = 9;

// Unit perks: a line of three grades (1..3), a perk needing level 10 and perk 31 (10), one needing 200 hp (11)
// and one giving 199.6 (12), a sapper that unlocks the trap skill (20) and a trapper needing 5 trap points (21),
// a base perk (30) and one that needs it (31), an implant (40), a cycle of two same-named perks (50, 51) and
// a perk of another name that needs grade I (60), one that needs grade III (61), a perk that unlocks the pistol
// skill and gives trap points (22), one that gives pistol points (23) and a line whose lowest grade needs 500 hp
// (70, 71).
constexpr const char* kUnitPerks = "<group>"
    "<perc><id>1</id><name>line</name><category>2</category><accuracy>0.05</accuracy></perc>"
    "<perc><id>2</id><name>line</name><category>2</category><required_perc>1</required_perc></perc>"
    "<perc><id>3</id><name>line</name><category>2</category><required_perc>2</required_perc>"
    "<required_level>8</required_level></perc>"
    "<perc><id>10</id><name>late</name><required_level>10</required_level><required_perc>31</required_perc></perc>"
    "<perc><id>11</id><name>big</name><required_hp>200</required_hp></perc>"
    "<perc><id>12</id><name>hearty</name><hp>199.6</hp></perc>"
    "<perc><id>20</id><name>sapper</name><unlockskill>trap</unlockskill></perc>"
    "<perc><id>21</id><name>trapper</name><required_skill_trap>5</required_skill_trap></perc>"
    "<perc><id>30</id><name>base</name><category>1</category><hp>5</hp></perc>"
    "<perc><id>31</id><name>needsbase</name><description>needsbase_d</description><required_perc>30</required_perc>"
    "</perc>"
    "<perc><id>40</id><name>implant</name><implantant>1</implantant></perc>"
    "<perc><id>50</id><name>loop</name><required_perc>51</required_perc></perc>"
    "<perc><id>51</id><name>loop</name><required_perc>50</required_perc></perc>"
    "<perc><id>60</id><name>other</name><required_perc>1</required_perc></perc>"
    "<perc><id>61</id><name>top</name><required_perc>3</required_perc></perc>"
    "<perc><id>22</id><name>trainer</name><unlockskill>pistol</unlockskill><skill_trap>3</skill_trap></perc>"
    "<perc><id>23</id><name>drill</name><skill_pistol>2</skill_pistol><icon>p_drill</icon></perc>"
    "<perc><id>70</id><name>locked</name><required_hp>500</required_hp></perc>"
    "<perc><id>71</id><name>locked</name><required_perc>70</required_perc></perc>"
    "</group>";
// Uses id 1 like the unit perk "line" but gives 10 hp instead of accuracy, so a mix-up of the
// owner kinds shows in the sums.
constexpr const char* kClanPerks = "<perc><id>1</id><name>clan</name><hp>10</hp></perc>";
// Perk names and descriptions serve as keys here: "line" is shown as "Line" and "needsbase" as
// "Base+".
constexpr const char* kTexts = "<hierarchy><Stat><hp>HP</hp><accuracy>Accuracy</accuracy>"
    "<critical_chance>Crit</critical_chance><skill_trap>Traps</skill_trap><skill_pistol>Pistols</skill_pistol>"
    "<freefeaturescore>Free point</freefeaturescore><level>Level</level><feature>Perk</feature>"
    "<action>Gives</action><required>Needs</required></Stat><line>Line</line><needsbase>Base+</needsbase>"
    "<needsbase_d>Needs a base.</needsbase_d></hierarchy>";
// Levels 2 and 3 give 10 hp and 4 force each; skill caps grow 2 a level.
constexpr const char* kPreset = "<skills><level2><hp>10</hp><force>4</force></level2>"
                                "<level3><hp>10</hp><force>4</force></level3></skills>";

// Sets the position back to the first byte, so that Read meets the skills first and not the end of
// the data.
IntrusivePtr<MemoryFile> Rewound(const Bytes& bytes)
{
    IntrusivePtr<MemoryFile> stream = Stream(bytes);
    stream->Seek(0, BaseFile::kSeekBegin);
    return stream;
}

// GoogleTest builds a new fixture object for each test, so the folder and its files are fresh
// every time. SetUp must finish before the first perk is added, because adding one looks its
// prototype up.
class StatManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        Application::Instance();
        m_folder.WriteFile("data/prototype/perc/unit.xml", kUnitPerks);
        m_folder.WriteFile("data/prototype/perc2/clan.xml", kClanPerks);
        m_folder.WriteFile("data/preset/skillactions.xml", kPreset);
        m_folder.WriteFile("data/language/english.xml", kTexts);
        ConfigData& settings = *Config::Instance()->data;
        settings.language = "English";
        settings.languageDetected = true;
        // Comes after the files are written and before any lookup, as prototypes, level gains and
        // texts are all found by relative path.
        std::filesystem::current_path(m_folder.Path());
        SceneGraphStoringIn(m_folder);
    }

    // Adds the perks without checking their requirements, so invalid sets can be made on purpose:
    // Owning({ 31 }) lacks perk 30, which 31 needs.
    static StatManager Owning(std::initializer_list<int16_t> ids, int32_t kind = StatManager::kOwnerUnit)
    {
        StatManager manager(kind);
        for (int16_t id : ids)
            manager.AddPerk(id);
        return manager;
    }

    TempFolder m_folder;
};

TEST_F(StatManagerTest, NewManagerStreamsItsPlaceholderAndReadingDropsUnknownIds)
{
    StatManager manager(StatManager::kOwnerUnit);
    // A new manager holds perk id 0 as a placeholder. HasPerk sees it, but it is not counted as a
    // perk.
    EXPECT_EQ(manager.CountPerks(), 0);
    EXPECT_TRUE(manager.HasPerk(0));
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    manager.Write(*stream);
    // The stream starts with twelve 16-bit skills, 24 bytes in all. Then come a 16-bit perk count
    // and the 16-bit ids, low byte first: count 1 and the placeholder id 0.
    Bytes expected(24, 0);
    expected.insert(expected.end(), { 1, 0, 0, 0 });
    EXPECT_EQ(Content(stream), expected);

    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    StatManager read(StatManager::kOwnerUnit);
    Bytes skills(24, 0);
    // The bytes FE FF are -2 as a signed 16-bit number, so negative skill values survive the
    // stream.
    skills[2 * kSkillTrap] = 0xFE;
    skills[2 * kSkillTrap + 1] = 0xFF;
    // Four ids follow the count: 0, 1, 0x3039 = 12345 and 40. The unknown 12345 is dropped with a
    // warning and does not fail the read.
    ASSERT_TRUE(read.Read(*Rewound(Concat({ skills, { 4, 0, 0, 0, 1, 0, 0x39, 0x30, 40, 0 } }))));
    EXPECT_EQ(read.GetPerks(), (std::set<int16_t> { 0, 1, 40 }));
    EXPECT_EQ(read.skills[kSkillTrap], -2);
    EXPECT_TRUE(capture->ContainsAtLevel("Unit Perk not found: 12345", LogLevelWarning.value));
    EXPECT_EQ(read.CountPerks(), 1) << "the implant does not count";
    // The stored -2 does not lower the total; negative skills are left out of it.
    EXPECT_EQ(read.CountSkillPoints(), 0);

    // The count announces two ids but just one follows, so the read fails. Stored perks may be
    // replaced only once the whole stream has been read.
    EXPECT_FALSE(read.Read(*Rewound(Concat({ Bytes(24, 0), { 2, 0, 30, 0 } }))));
    EXPECT_EQ(read.GetPerks(), (std::set<int16_t> { 0, 1, 40 })) << "a short stream changes nothing";

    StatManager copy(StatManager::kOwnerClan);
    // An unknown id is not added, which is why 777 does not turn up in the copy.
    read.AddPerk(777);
    copy.Assign(read);
    EXPECT_EQ(copy.GetPerks(), (std::set<int16_t> { 0, 1, 40 }));
    // Assign takes over the owner kind too, so the former clan manager now resolves its perks as a
    // unit.
    EXPECT_EQ(copy.GetOwnerKind(), StatManager::kOwnerUnit);
}

TEST_F(StatManagerTest, ComputeBonusAddsPerksSkillsAndTheLevelTableOfUnits)
{
    StatManager unit = Owning({ 1, 30 });
    unit.skills[kSkillTrap] = -3;
    unit.skills[kSkillHeavyGun] = 7;
    StatBonus bonus;
    // A leftover value that must vanish: ComputeBonus clears its target first, or the accuracy
    // would be 9.05.
    bonus.stats[kStatAccuracy] = 9.0f;
    unit.ComputeBonus(bonus, 1);
    EXPECT_FLOAT_EQ(bonus.stats[kStatAccuracy], 0.05f);
    EXPECT_EQ(bonus.stats[kStatHp], 5.0f) << "level 1 adds nothing";
    EXPECT_EQ(bonus.skills[kSkillTrap], -3);
    EXPECT_EQ(bonus.skills[kSkillHeavyGun], 7);
    EXPECT_EQ(unit.CountSkillPoints(), 7);

    unit.ComputeBonus(bonus, 3);
    // The perk gives 5 hp and levels 2 and 3 give 10 each. The weight limit of 8 comes from the
    // force of the same two levels, 4 + 4.
    EXPECT_EQ(bonus.stats[kStatHp], 25.0f);
    EXPECT_EQ(bonus.stats[kStatMaxStuffWeight], 8.0f);

    StatManager clan = Owning({ 1 }, StatManager::kOwnerClan);
    clan.ComputeBonus(bonus, 3);
    EXPECT_EQ(bonus.stats[kStatHp], 10.0f) << "clans get no level gains";
    // The same bonus object held 8 here from the unit, so 0 also shows that it was cleared again.
    EXPECT_EQ(bonus.stats[kStatMaxStuffWeight], 0.0f);
}

TEST_F(StatManagerTest, CanLearnPerk)
{
    StatManager manager = Owning({});
    // The last argument limits the check to the level. Perk 10 then passes at level 10 although
    // its required perk 31 is not owned; an unknown id fails even so.
    EXPECT_FALSE(manager.CanLearnPerk(10, 9, true));
    EXPECT_TRUE(manager.CanLearnPerk(10, 10, true)) << "the level alone";
    EXPECT_FALSE(manager.CanLearnPerk(10, 10, false)) << "perk 31 is missing";
    EXPECT_FALSE(manager.CanLearnPerk(999, 50, true));

    StatManager hearty = Owning({ 12 });
    // The comparison uses the unrounded sum. Rounded half up, 199.6 would be 200 and would pass;
    // at level 2 the sum is 209.6.
    EXPECT_FALSE(hearty.CanLearnPerk(11, 1, false)) << "199.6 hp is below 200";
    EXPECT_TRUE(hearty.CanLearnPerk(11, 2, false)) << "level 2 adds 10 hp";

    StatManager trapper = Owning({});
    trapper.skills[kSkillTrap] = 4;
    EXPECT_FALSE(trapper.CanLearnPerk(21, 1, false));
    trapper.skills[kSkillTrap] = 5;
    EXPECT_TRUE(trapper.CanLearnPerk(21, 1, false));
    // Validity covers the owned set as a whole: 31 holds while 30 is there and fails alone.
    EXPECT_TRUE(Owning({ 30, 31 }).AllPerksValid(1));
    EXPECT_FALSE(Owning({ 31 }).AllPerksValid(1));
}

TEST_F(StatManagerTest, ValidateSkillsHoldsPointsWithinTheLevelCap)
{
    StatManager manager(StatManager::kOwnerUnit);
    // At level 5 the cap is 5 * 2 = 10 points, and reaching it exactly is allowed. A negative
    // skill fails here although Read accepts one.
    manager.skills[kSkillHeavyGun] = 10;
    EXPECT_TRUE(manager.ValidateSkills(5));
    manager.skills[kSkillHeavyGun] = 11;
    EXPECT_FALSE(manager.ValidateSkills(5));
    manager.skills[kSkillHeavyGun] = -1;
    EXPECT_FALSE(manager.ValidateSkills(5));
}

TEST_F(StatManagerTest, GradesSortedPerksAndLearnablePerks)
{
    StatManager manager = Owning({ 1, 2, 30 });
    // The grade follows the required perks: 3 needs 2 and 2 needs 1, which makes three. The walk
    // has to remember what it has seen, or perks 50 and 51, which need each other, would keep it
    // going forever.
    EXPECT_EQ(manager.GetPerkGrade(3), 3);
    EXPECT_EQ(manager.GetPerkGrade(60), 1) << "a required perk of another name";
    EXPECT_EQ(manager.GetPerkGrade(50), 2) << "a cycle ends at a perk already seen";
    EXPECT_EQ(manager.GetPerkGrade(999), 0);

    std::vector<PerkEntry> sorted { { 7, 7, "stale" } };
    // The old content of the list is discarded. Perks 1 and 2 share a name and fold into one entry
    // with the higher grade and its id, and the placeholder 0 gets no entry.
    manager.GetSortedPerks(sorted);
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted[0].name, "base");
    EXPECT_EQ(sorted[1].name, "line");
    EXPECT_EQ(sorted[1].grade, 2);
    EXPECT_EQ(sorted[1].id, 2);

    std::set<int16_t> learnable = manager.ListLearnablePerks(8);
    // Grade III passes since perk 2 is owned and level 8 is just enough; at level 7 below it is
    // gone.
    EXPECT_EQ(learnable.count(3), 1u);
    EXPECT_EQ(learnable.count(1) + learnable.count(2) + learnable.count(40), 0u) << "owned ones and implants";
    EXPECT_EQ(learnable.count(51) + learnable.count(50), 0u) << "a line that never passes offers nothing";
    EXPECT_EQ(learnable.count(31), 1u);
    EXPECT_EQ(manager.ListLearnablePerks(7).count(3), 0u) << "below grade III's level";

    // With no perks owned, grades of one name compete. Compare perks 70 and 71, of which the
    // lowest is still offered, with the cycle of 50 and 51 above, which yields nothing.
    std::set<int16_t> offered = Owning({}).ListLearnablePerks(8);
    EXPECT_EQ(offered.count(1), 1u);
    EXPECT_EQ(offered.count(2) + offered.count(3), 0u) << "grade I passes, so the failing grades go";
    EXPECT_EQ(offered.count(70), 1u) << "no grade passes: the lowest is offered, locked";
    EXPECT_EQ(offered.count(71), 0u);
    EXPECT_EQ(offered.count(21), 1u) << "a single failing perk of its name stays";
}

TEST_F(StatManagerTest, RemovePerkCascadesAndValidatePerksReportsTheLosses)
{
    StatManager manager = Owning({ 1, 30, 31 });
    StatManager out(StatManager::kOwnerUnit);
    // A leftover that must be cleared, as the result object is emptied before losses are stored.
    // Even its placeholder perk 0 goes, so the set compares equal to an empty one.
    out.skills[0] = 3;
    // The first argument is a perk to give up and the second a skill to lower by one point; 0 and
    // -1 stand for none. True means that something else would be lost.
    EXPECT_FALSE(manager.ValidatePerks(0, -1, out));
    EXPECT_EQ(out.GetPerks(), std::set<int16_t> {});
    EXPECT_EQ(out.skills[0], 0);

    EXPECT_TRUE(manager.ValidatePerks(30, -1, out));
    // Lists the perks that fall as a consequence, not perk 30 itself. The manager is left as it
    // was, since RemovePerk afterwards still finds both.
    EXPECT_EQ(out.GetPerks(), std::set<int16_t> { 31 });

    // Returns the number of perks removed: 30 and the 31 that depends on it. A second call finds
    // nothing and gives 0.
    EXPECT_EQ(manager.RemovePerk(30), 2);
    EXPECT_EQ(manager.GetPerks(), (std::set<int16_t> { 0, 1 }));
    EXPECT_EQ(manager.RemovePerk(30), 0);

    StatManager sapper = Owning({ 20, 21 });
    sapper.skills[kSkillTrap] = 5;
    EXPECT_TRUE(sapper.ValidatePerks(0, kSkillTrap, out)) << "one trap point less loses the trapper";
    EXPECT_EQ(out.GetPerks(), std::set<int16_t> { 21 });
    // The point given up by the caller is not reported as a loss. In the next case the five points
    // go with the skill's unlock and so are reported.
    EXPECT_EQ(out.skills[kSkillTrap], 0);
    EXPECT_TRUE(sapper.ValidatePerks(20, -1, out)) << "the sapper takes the trap skill and so the trapper";
    EXPECT_EQ(out.GetPerks(), std::set<int16_t> { 21 });
    EXPECT_EQ(out.skills[kSkillTrap], 5);
}

TEST_F(StatManagerTest, CountChanges)
{
    StatManager old = Owning({ 1, 30, 40 });
    // Between the two managers heavy gun rises from 6 to 10 and trap falls from 2 to 0. Perks 2
    // and 12 come in, while perk 30 and implant 40 go.
    old.skills[kSkillHeavyGun] = 6;
    old.skills[kSkillTrap] = 2;
    StatManager changed = Owning({ 1, 2, 12 });
    changed.skills[kSkillHeavyGun] = 10;
    // Starts at 9 so that a count left unwritten would show, including the one expected to be 0.
    int32_t counts[6] = { 9, 9, 9, 9, 9, 9 };
    ASSERT_TRUE(old.CountChanges(changed, counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]));
    const int32_t expected[6] = { 4, 2, 0, 2, 1, 1 };
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(counts[i], expected[i]) << i;

    // Perk 31 without 30 is an invalid set, so the comparison is refused, and the counts of the
    // earlier call must not linger.
    StatManager invalid = Owning({ 31 });
    EXPECT_FALSE(old.CountChanges(invalid, counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]));
    for (int32_t count : counts)
        EXPECT_EQ(count, 0);
}

TEST_F(StatManagerTest, StatBonusTextOrdersAndColoursItsLines)
{
    struct Case {
        std::vector<std::pair<int32_t, float>> stats;
        std::vector<std::pair<int32_t, int16_t>> skills;
        bool coloured;
        bool withSkills;
        const char* text;
    };
    // Whole stats are rounded (10.4 gives 10) and fractions are shown in percent (0.05 gives 5%).
    // Lines that round to nothing vanish, as 0.3 and 0.4% do. Gains get a plus sign only in
    // coloured text. In the third case the pistol gain stands before the stats and the trap loss
    // after them.
    const Case cases[] = {
        { { { kStatHp, 10.4f }, { kStatAccuracy, 0.05f } }, {}, true, false,
            "\n   Accuracy: #{!0xFF22FF22}+5%#{!}\n   HP: #{!0xFF22FF22}+10#{!}" },
        { { { kStatMaxStuffWeight, 0.3f }, { kStatAccuracy, 0.004f } }, {}, true, true, "" },
        { { { kStatHp, -5.0f }, { kStatAccuracy, 0.1f } }, { { kSkillPistol, 3 }, { kSkillTrap, -2 } }, false, true,
            "\n   #{s_pistol} Pistols: 3\n   Accuracy: 10%\n   HP: -5\n   #{s_trap} Traps: -2" },
        { { { kStatCriticalChance, -0.25f } }, { { kSkillTrap, 4 } }, true, false,
            "\n   Crit: #{!0xFFFF2200}-25%#{!}" },
        { {}, { { kSkillTrap, -1 } }, true, true, "\n   #{s_trap} Traps: #{!0xFFFF2200}-1#{!}" },
    };
    for (const Case& c : cases) {
        StatBonus bonus;
        for (const auto& [index, value] : c.stats)
            bonus.stats[index] = value;
        for (const auto& [index, value] : c.skills)
            bonus.skills[index] = value;
        EXPECT_EQ(BuildStatBonusText(bonus, c.coloured, c.withSkills), c.text) << c.text;
    }
    // Perk 22 does give 3 trap points, yet its text is empty; perk 23 unlocks nothing, so its
    // points are listed.
    EXPECT_EQ(BuildPerkBonusText(StatManager::kOwnerUnit, 22), "") << "a perk unlocking a skill shows no skill lines";
    EXPECT_EQ(BuildPerkBonusText(StatManager::kOwnerUnit, 23), "\n   #{s_pistol} Pistols: #{!0xFF22FF22}+2#{!}");
}

TEST_F(StatManagerTest, PerkTexts)
{
    StatManager manager = Owning({ 30 });
    struct Case {
        int16_t id;
        int32_t level;
        bool freePoint;
        const char* missing;
    };
    // The texts name the full requirement and not the shortfall: the manager has 5 hp from perk
    // 30, and the line still says 200. A line of grades adds its grade, as in "x 3". An implant
    // needs no free point, and an unknown id gives the same empty text as a perk with nothing
    // lacking.
    const Case cases[] = {
        { 61, 1, true, "\n   Perk Line x 3" },
        { 40, 1, false, "" },
        { 23, 1, false, "\n   Free point" },
        { 11, 1, true, "\n   HP: 200" },
        { 10, 1, true, "\n   Level 10\n   Perk Base+" },
        { 999, 1, true, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager.BuildMissingRequirementsText(c.id, c.level, c.freePoint), c.missing) << c.id;

    // The last argument adds the title, which is absent here. Perk 30 is owned and a free point is
    // there, so no list of needs follows either.
    EXPECT_EQ(manager.BuildPerkText(31, 1, true, false), "Needs a base.");
    EXPECT_EQ(Owning({}).BuildPerkText(1, 1, false, true),
        "#{!0xFFFFFF22}Line\n#{!0xFFFFFFFF}\n#{!0xFF33FFFF}Gives\n#{!0xFFFFFFFF}\n   Accuracy: #{!0xFF22FF22}+5%#{!}"
        "\n#{!0xFFFF4422}Needs\n#{!0xFFFFFFFF}\n   Free point");

    IntrusivePtr<PercProto> drill = PrototypeRepository::Instance()->FindPerk(StatManager::kOwnerUnit, 23);
    EXPECT_EQ(drill->GetIconMarkup(false), "#{p_drill}");
    EXPECT_EQ(drill->GetIconMarkup(true), "#{p_drill_s}");
    // A perk without an icon gives empty markup, not a bare suffix, even when the "_s" form is
    // asked for.
    EXPECT_EQ(PrototypeRepository::Instance()->FindPerk(StatManager::kOwnerUnit, 1)->GetIconMarkup(true), "");
}

}
