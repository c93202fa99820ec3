/*
 * Checks the numbers an item works out for combat and use: damage, range, accuracy, ammunition,
 * healing and detection. The fixture writes its own small prototype and rule files, so every
 * expected value can be traced to the XML here. Each test picks a prototype id, adds up to three
 * modification ids and, where it matters, passes a StatBonus for the owner. Passing null instead
 * leaves the owner's terms out, which gives the item's own value for comparison.
 */
#include "core/app/Application.h"
#include "rules/PrototypeRepository.h"
#include "rules/StatBonus.h"
#include "rules/Stuff.h"
#include "rules/StuffKinds.h"
#include "support/DataItems.h"
#include "support/SceneGraphFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// These ids have to match the XML below and the files written by the fixture. They have meaning
// only with that data: 50010 is a weapon here but an upgrade kit in StuffTest. The fixed
// underlying type lets them be passed as uint16_t without a cast.
enum : uint16_t {
    kPlain = 50001,
    kRanged = 50002,
    kStuffValuesSniper = 50003,
    kStuffValuesShotgun = 50004,
    kMinNearTwo = 50005,
    kMinTwo = 50006,
    kStuffValuesPistol = 50007,
    kShortRocket = 50008,
    kLongRocket = 50009,
    kAccurate = 50010,
    kFineDispersion = 50011,
    kNegativeDispersion = 50012,
    kBurst = 50013,
    kSilenced = 50014,
    kLaserInSilencerSlot = 50015,
    kLaserSighted = 50016,
    kHeavy = 50017,
    kSilencer = 50131,
    kLaser = 50151,
    kMedkit = 20001,
    kOptic = 30001,
    kStuffValuesTrap = 60201,
};

// An entry states only what its test needs and takes the defaults for the rest, such as damage 1,
// accuracy 1 and a maximum distance of 8. A silencer or laser child builds that part into the
// prototype, so the items need no upgrades of their own.
constexpr const char* kWeapons = R"(<group>
<stuff><id>50001</id></stuff>
<stuff><id>50002</id><damage1_min>10</damage1_min><damage1_max>20</damage1_max>
  <damage2_min>4</damage2_min><damage2_max>8</damage2_max></stuff>
<stuff><id>50003</id><weapontype>sniperrifle</weapontype><distance_min>1</distance_min></stuff>
<stuff><id>50004</id><weapontype>shotgun</weapontype><angle>0.5</angle><distance_min>1</distance_min></stuff>
<stuff><id>50005</id><distance_min>1.99</distance_min></stuff>
<stuff><id>50006</id><distance_min>2</distance_min></stuff>
<stuff><id>50007</id><weapontype>pistol</weapontype></stuff>
<stuff><id>50008</id><weapontype>rocketlauncher</weapontype><distance_max>10</distance_max></stuff>
<stuff><id>50009</id><weapontype>rocketlauncher</weapontype><distance_max>12</distance_max></stuff>
<stuff><id>50010</id><accuracy1>0.9</accuracy1><accuracy2>0.3</accuracy2>
  <distance_min>2</distance_min><distance_max>10</distance_max></stuff>
<stuff><id>50011</id><dispersion>0.0005</dispersion></stuff>
<stuff><id>50012</id><dispersion>-0.2</dispersion></stuff>
<stuff><id>50013</id><bullet_per_shot>3</bullet_per_shot><supply>49005</supply></stuff>
<stuff><id>50014</id><silencer>50131</silencer><ap>5</ap><damage1_min>10</damage1_min><damage1_max>20</damage1_max>
  <damage2_min>4</damage2_min><damage2_max>8</damage2_max></stuff>
<stuff><id>50015</id><silencer>50151</silencer><damage1_min>10</damage1_min><damage1_max>20</damage1_max>
  <damage2_min>4</damage2_min><damage2_max>8</damage2_max></stuff>
<stuff><id>50016</id><laser>50151</laser><accuracy1>0.5</accuracy1><accuracy2>0.5</accuracy2></stuff>
<stuff><id>50017</id><weapontype>heavygun</weapontype><accuracy1>0.5</accuracy1><accuracy2>0.5</accuracy2></stuff>
</group>)";

// The owner terms the tests need: a quarter of the heal per medikit point, half a damage step per trap point.
constexpr const char* kRules = R"(<skills>
<skill_medikit><power>0.25</power></skill_medikit>
<skill_grenade><maxdamagepercent>0.5</maxdamagepercent></skill_grenade>
<skill_heavygun><critical_chance>0.01</critical_chance></skill_heavygun>
</skills>)";

// The files go to a fresh folder for each test, and the folder lives as long as the fixture.
class StuffValuesTest : public testing::Test {
protected:
    StuffValuesTest()
    {
        Application::Instance();
        m_folder.WriteFile("data/prototype/-stuff/50000-50999-assault.xml", kWeapons);
        m_folder.WriteFile("data/prototype/-stuff/installed-xxx31-silencer.xml",
            "<group><stuff><id>50131</id><damagenormal>2</damagenormal>"
            "<damagecriticalpower>0.6</damagecriticalpower></stuff></group>");
        m_folder.WriteFile(
            "data/prototype/-stuff/installed-xxx51-laserpointer.xml", "<group><stuff><id>50151</id></stuff></group>");
        m_folder.WriteFile("data/prototype/-stuff/20000-20500-medkit.xml", "<stuff><id>20001</id><hp>50</hp></stuff>");
        m_folder.WriteFile("data/prototype/-stuff/30000-30100-binocular.xml",
            "<stuff><id>30001</id><viewradius>4</viewradius></stuff>");
        m_folder.WriteFile("data/prototype/-stuff/60201-60221-trap.xml",
            "<stuff><id>60201</id><viewradius>2</viewradius><detectlevel>3</detectlevel>"
            "<skilldetectlevel>0.5</skilldetectlevel></stuff>");
        m_folder.WriteFile("data/preset/skillactions.xml", kRules);
        // The data is looked up through relative paths, so this must happen after the files are
        // written and before a test asks for a prototype.
        std::filesystem::current_path(m_folder.Path());
        SceneGraphStoringIn(m_folder);
    }

    // A shorter list is filled up with zeros, so { 12 } means one modification and two empty
    // places.
    static IntrusivePtr<Stuff> Item(uint16_t proto, std::array<uint8_t, 3> modifications = {})
    {
        IntrusivePtr<Stuff> item = MakeItem(1, proto);
        item->modifications.ids = modifications;
        return item;
    }

private:
    TempFolder m_folder;
};

TEST_F(StuffValuesTest, DamageRangesFollowTheModifications)
{
    struct Case {
        uint16_t proto;
        std::array<uint8_t, 3> modifications;
        std::array<int16_t, 4> expected;
    };
    // Modification 5 moves the minimum halfway to the maximum, (10 + 20) / 2 = 15, and 6 moves it
    // all the way. Modification 12 multiplies the maximum by 1.5, which for a damage of 1 is cut
    // back to 1. With both, 12 takes effect first whatever the order: (10 + 30) / 2 = 20. The
    // silencer adds its 2 to all four bounds.
    const Case cases[] = {
        { kPlain, {}, { 1, 1, 1, 1 } },
        { kPlain, { 12 }, { 1, 1, 1, 1 } },
        { kRanged, {}, { 10, 20, 4, 8 } },
        { kRanged, { 5 }, { 15, 20, 6, 8 } },
        { kRanged, { 6 }, { 20, 20, 8, 8 } },
        { kRanged, { 12 }, { 10, 30, 4, 12 } },
        { kRanged, { 12, 5 }, { 20, 30, 8, 12 } },
        { kSilenced, {}, { 12, 22, 6, 10 } },
        // A part in the silencer slot that is no silencer adds nothing.
        { kLaserInSilencerSlot, {}, { 10, 20, 4, 8 } },
    };
    for (const Case& test : cases) {
        IntrusivePtr<Stuff> item = Item(test.proto, test.modifications);
        const std::array<int16_t, 4> ranges
            = { item->GetDamage1Min(), item->GetDamage1Max(), item->GetDamage2Min(), item->GetDamage2Max() };
        EXPECT_EQ(ranges, test.expected) << test.proto << " " << int(test.modifications[0]);
    }
    EXPECT_EQ(Item(kMedkit)->GetDamage1Max(), 0);
}

TEST_F(StuffValuesTest, DamageAtADistance)
{
    struct Case {
        uint16_t proto;
        float distance;
        bool result;
        int16_t min;
        int16_t max;
    };
    // Damage runs in a straight line from the first pair at distance 0 to the second at the
    // maximum of 8, cut to whole numbers: at 3 it is 10 - 6 x 3/8 = 7.75, so 7, and 20 - 12 x 3/8
    // = 15.5, so 15. Too far gives 0 and -1, too near gives -1 and 0. The shotgun still hits below
    // its minimum distance.
    const Case cases[] = {
        { kRanged, 3.0f, true, 7, 15 },
        { kRanged, 0.0f, true, 10, 20 },
        { kRanged, 8.0f, true, 4, 8 },
        { kRanged, 8.5f, false, 0, -1 },
        { kStuffValuesSniper, 0.5f, false, -1, 0 },
        { kStuffValuesShotgun, 0.5f, true, 1, 1 },
    };
    for (const Case& test : cases) {
        // The start value of 99 lies outside the expected results, which shows that the outputs
        // are written even when the call returns false.
        int16_t min = 99;
        int16_t max = 99;
        EXPECT_EQ(Item(test.proto)->DamageAtDistance(test.distance, -1.0f, min, max, nullptr), test.result)
            << test.proto << " at " << test.distance;
        EXPECT_EQ(min, test.min) << test.proto << " at " << test.distance;
        EXPECT_EQ(max, test.max) << test.proto << " at " << test.distance;
    }
}

TEST_F(StuffValuesTest, DistancesWithOwnerAndModifications)
{
    StatBonus owner;
    owner.features[4] = 2;
    owner.features[16] = 3;
    struct Case {
        uint16_t proto;
        std::array<uint8_t, 3> modifications;
        const StatBonus* bonus;
        float min;
        float max;
    };
    // Modification 13 takes 1 off the minimum only from 2 upwards, so 1.99 stays as it is. The
    // owner's features add 2 to the pistol's 8 and 3 to the rocket launcher that reaches 12, but
    // nothing to the one that reaches 10. Modifications 14 and 15 together add 3.
    const Case cases[] = {
        { kMinNearTwo, { 13 }, nullptr, 1.99f, 8.0f },
        { kMinTwo, { 13 }, nullptr, 1.0f, 8.0f },
        { kStuffValuesPistol, {}, &owner, 0.0f, 10.0f },
        { kStuffValuesPistol, {}, nullptr, 0.0f, 8.0f },
        { kShortRocket, {}, &owner, 0.0f, 10.0f },
        { kLongRocket, {}, &owner, 0.0f, 15.0f },
        { kPlain, { 14, 15 }, nullptr, 0.0f, 11.0f },
    };
    for (const Case& test : cases) {
        IntrusivePtr<Stuff> item = Item(test.proto, test.modifications);
        EXPECT_FLOAT_EQ(item->GetMinDistance(test.bonus), test.min) << test.proto;
        EXPECT_FLOAT_EQ(item->GetMaxDistance(test.bonus), test.max) << test.proto;
    }
    // The minimum distance itself still counts as in range.
    EXPECT_TRUE(Item(kMinTwo)->IsInRange(2.0f, nullptr));
    EXPECT_FALSE(Item(kMinTwo)->IsInRange(1.9f, nullptr));
}

TEST_F(StuffValuesTest, AccuracyAndDispersion)
{
    const float blinded = 0.7f;
    StatBonus minigunner;
    minigunner.features[14] = 1;
    struct Case {
        uint16_t proto;
        std::array<uint8_t, 3> modifications;
        const StatBonus* bonus;
        float blindness;
        float accuracy;
    };
    // Distance 6 is halfway between 2 and 10, so the accuracy is (0.9 + 0.3) / 2 = 0.6.
    // Modification 3 adds 0.2 and blindness takes away 0.7, leaving 0.1. Modification 4 gives full
    // accuracy and ignores blindness. The heavy gun gains from the owner's feature 14 and stays at
    // 0.5 without an owner.
    const Case cases[] = {
        { kAccurate, {}, nullptr, 0.0f, 0.6f },
        { kAccurate, { 3 }, nullptr, 0.0f, 0.8f },
        { kAccurate, { 3 }, nullptr, blinded, 0.1f },
        { kAccurate, { 4 }, nullptr, blinded, 1.0f },
        { kLaserSighted, {}, nullptr, 0.0f, 1.0f },
        { kHeavy, {}, &minigunner, 0.0f, 1.0f },
        { kHeavy, {}, nullptr, 0.0f, 0.5f },
    };
    for (const Case& test : cases) {
        IntrusivePtr<Stuff> item = Item(test.proto, test.modifications);
        // The comparison has a tolerance because these sums of fractions are not exact in float.
        EXPECT_NEAR(item->GetAccuracyAt(6.0f, test.bonus, test.blindness), test.accuracy, 1e-6f) << test.proto;
    }

    // Neither modification 3 nor blindness changes the dispersion, although both change the
    // accuracy.
    EXPECT_FLOAT_EQ(Item(kFineDispersion, { 3 })->GetDispersion(nullptr, blinded), 0.0005f);
    EXPECT_EQ(Item(kNegativeDispersion)->GetDispersion(nullptr, 0.0f), 0.0f);
    // A tiny dispersion still gives a radius of 1, where ordinary rounding would give 0; only a
    // dispersion of zero yields none.
    EXPECT_EQ(Item(kFineDispersion)->GetDispersionRadius(nullptr, 0.0f), 1);
    EXPECT_EQ(Item(kPlain)->GetDispersionRadius(nullptr, 0.0f), 0);
}

TEST_F(StuffValuesTest, WeaponValuesAddModificationsSilencerAndOwner)
{
    // The array is reused for all four calls. Each one replaces what was there: the 2.0 and 0.6 of
    // the first are gone after the second, and the medkit leaves only zeros.
    DamageValues values {};
    Item(kSilenced, { 9, 18, 24 })->GetWeaponValues(values, nullptr);
    // Blind from ap 5: 0.15 + 0.3, capped at 0.3.
    EXPECT_EQ(values, (DamageValues { 2.0f, 0.1f, 0.6f, 0.0f, 0.3f, 0.0f, 0.0f }));

    Item(kLaserInSilencerSlot, { 26, 27 })->GetWeaponValues(values, nullptr);
    // Poison: (10 + 20 + 4 + 8) / 4 x (0.25 + 0.5).
    EXPECT_EQ(values, (DamageValues { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 7.875f, 0.0f }));

    StatBonus owner;
    owner.stats[9] = 0.05f;
    owner.stats[10] = 0.25f;
    // Index 8 is the heavy gun's weapon type, so these 10 points at 0.01 each from the rules give
    // the last 0.1 of the critical chance below.
    owner.skills[8] = 10;
    owner.features[15] = 20;
    Item(kHeavy, { 10 })->GetWeaponValues(values, &owner);
    EXPECT_FLOAT_EQ(values[1], 0.2f + 0.05f + 0.1f);
    EXPECT_FLOAT_EQ(values[2], 0.75f);

    Item(kMedkit)->GetWeaponValues(values, &owner);
    EXPECT_EQ(values, DamageValues {});
}

TEST_F(StuffValuesTest, AmmunitionPerShot)
{
    struct Case {
        uint16_t proto;
        std::array<uint8_t, 3> modifications;
        uint16_t ammo;
    };
    // The plain weapon names no supply and uses no ammunition, and modification 47 does not push
    // it below 0. For the burst weapon, 43 saves one of the three rounds, 43 with 44 saves two,
    // and 45 alone also leaves one.
    const Case cases[] = {
        { kPlain, { 47 }, 0 },
        { kBurst, {}, 3 },
        { kBurst, { 43 }, 2 },
        { kBurst, { 43, 44 }, 1 },
        { kBurst, { 45 }, 1 },
        { kBurst, { 47 }, 0 },
    };
    for (const Case& test : cases)
        EXPECT_EQ(Item(test.proto, test.modifications)->GetAmmoPerShot(), test.ammo) << int(test.modifications[0]);
    EXPECT_EQ(Item(kBurst)->GetSupplyList(), (std::vector<int32_t> { 49005 }));
    // Modification 46 replaces the weapon's own supply with the default list instead of adding to
    // it.
    EXPECT_EQ(Item(kBurst, { 46 })->GetSupplyList(), (std::vector<int32_t> { 49000, 49001 }));
    EXPECT_TRUE(Item(kMedkit)->GetSupplyList().empty());
}

TEST_F(StuffValuesTest, HealingViewingAndDetecting)
{
    StatBonus owner;
    // Skill 10 belongs to traps and 11 to medkits, the indices their prototypes report. The
    // features serve the optic and the trap's view.
    owner.skills[10] = 5;
    owner.skills[11] = 1;
    owner.features[5] = 2;
    owner.features[10] = 1;
    // One point at 0.25 raises 50 to 62.5, which is rounded up to 63. The trap's detect level
    // below is cut off instead, so the two must not share one rounding rule.
    EXPECT_EQ(Item(kMedkit)->GetHealAmount(&owner), 63);
    EXPECT_EQ(Item(kMedkit)->GetHealAmount(nullptr), 50);
    EXPECT_EQ(Item(kPlain)->GetHealAmount(&owner), 0);

    // GetViewRadius is called on the prototype rather than on an item. The kind is asserted first
    // because the static_cast does no check of its own.
    auto optic = PrototypeRepository::Instance()->FindStuff(kOptic);
    ASSERT_EQ(optic->GetKind(), StuffProto::kKindOptic);
    EXPECT_EQ(static_cast<const OpticProto&>(*optic).GetViewRadius(&owner), 6.0f);
    EXPECT_EQ(static_cast<const OpticProto&>(*optic).GetViewRadius(nullptr), 4.0f);

    EXPECT_EQ(Item(kStuffValuesTrap)->GetTrapViewRadius(&owner), 3.0f);
    EXPECT_EQ(Item(kStuffValuesTrap)->GetTrapViewRadius(nullptr), 2.0f);
    // 3 + trunc(0.5 x 5).
    EXPECT_EQ(Item(kStuffValuesTrap)->GetTrapDetectLevel(&owner), 5);
    EXPECT_EQ(Item(kStuffValuesTrap)->GetTrapDetectLevel(nullptr), 3);
}

TEST_F(StuffValuesTest, WeaponTypeOfWeaponsOnly)
{
    // The type numbers are the indices used for skills, so -1 for other kinds and for an item
    // without a prototype must be tested for before it is used as an index.
    EXPECT_EQ(Item(kStuffValuesShotgun)->GetWeaponType(), 2);
    EXPECT_EQ(Item(kHeavy)->GetWeaponType(), 8);
    EXPECT_EQ(Item(kMedkit)->GetWeaponType(), -1);
    EXPECT_EQ(Item(kStuffValuesTrap)->GetWeaponType(), -1);
    EXPECT_EQ(MakeCounted<Stuff>()->GetWeaponType(), -1);
}

}
