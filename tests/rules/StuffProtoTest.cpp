/*
 * Builds item prototypes straight from small XML fragments and checks the fields they end up with,
 * first with no children at all and then with valid, odd and repeated ones. Most tests hand text
 * to StuffProtoRead and look at the object it returns, so they need no data folder. The trap test
 * differs: a trap looks up its weapon by id while it is being built, so application, prototype
 * data and log capture have to be in place before the trap is read.
 */
#include "core/app/Application.h"
#include "rules/PrototypeRepository.h"
#include "support/DataItems.h"
#include "support/LogCapture.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

namespace {

// T picks the prototype kind, because the wrapper element carries no kind of its own. The parse
// result is dereferenced at once, so children must be well-formed XML; an empty string gives a
// bare element.
template<class T>
IntrusivePtr<T> StuffProtoRead(const std::string& children)
{
    return MakeCounted<T>(*ParseXmlText("<stuff>" + children + "</stuff>"));
}

TEST(StuffProto, BareElementsKeepTheDefaultsOfEveryKind)
{
    // The pointer is to the base type so that one table can hold every kind listed. Kind numbers
    // are spelled out because they skip 6 and so do not match the row index.
    struct Case {
        IntrusivePtr<StuffProto> proto;
        int32_t kind;
        int32_t skill;
        const char* icon;
    };
    const Case cases[] = {
        { StuffProtoRead<ArmorProto>(""), 0, -1, "#{s_armor}" },
        { StuffProtoRead<WeaponProto>(""), 1, -1, "" },
        { StuffProtoRead<MedkitProto>(""), 2, 11, "#{s_medikit}" },
        { StuffProtoRead<TrapProto>(""), 3, 10, "#{s_trap}" },
        { StuffProtoRead<SupplyProto>(""), 4, -1, "#{s_ammo}" },
        { StuffProtoRead<OpticProto>(""), 5, -1, "#{s_optic}" },
        { StuffProtoRead<StuffUpgradeProto>(""), 7, -1, "#{s_upgrade}" },
        { StuffProtoRead<SilencerProto>(""), 8, -1, "" },
        { StuffProtoRead<LaserPointerProto>(""), 9, -1, "" },
        { StuffProtoRead<SpecialProto>(""), 10, -1, "#{s_bodypart}" },
    };
    for (const Case& test : cases) {
        const StuffProto& proto = *test.proto;
        EXPECT_EQ(proto.GetKind(), test.kind);
        EXPECT_EQ(proto.GetSkillIndex(), test.skill) << test.kind;
        EXPECT_EQ(proto.GetIconMarkup(), test.icon) << test.kind;
        EXPECT_EQ(proto.id, 0);
        EXPECT_EQ(proto.count, 1);
        EXPECT_EQ(proto.weight, 1);
        EXPECT_TRUE(proto.drawattachment);
        EXPECT_FALSE(proto.isattachment);
        EXPECT_EQ(proto.attrition, 0);
        EXPECT_EQ(proto.visual, nullptr);
    }

    auto weapon = StuffProtoRead<WeaponProto>("");
    EXPECT_EQ(weapon->weapontype, -1);
    EXPECT_EQ(weapon->accuracy1, 1.0f);
    EXPECT_EQ(weapon->accuracy2, 1.0f);
    // Only the sum of the four damage bounds is checked here. The bare weapon in StuffValuesTest
    // pins each of them at 1.
    EXPECT_EQ(weapon->damage1_min + weapon->damage1_max + weapon->damage2_min + weapon->damage2_max, 4);
    EXPECT_EQ(weapon->distance_max, 8.0f);
    EXPECT_EQ(weapon->bullet_per_shot, 0);
    // This list stands apart from the weapon's own supply field; modification 46 makes an item's
    // GetSupplyList return the same two ids.
    EXPECT_EQ(DefaultSupplyList, (std::vector<int32_t> { 49000, 49001 }));
    EXPECT_EQ(StuffProtoRead<SilencerProto>("")->damage, (DamageValues { 0, 0, 0.5f, 0, 0, 0, 0 }));
    EXPECT_EQ(StuffProtoRead<MedkitProto>("")->hp, 1);
    EXPECT_EQ(StuffProtoRead<TrapProto>("")->activateradius, 1.5f);
    EXPECT_EQ(StuffProtoRead<OpticProto>("")->viewradius, 1.0f);
}

TEST(StuffProto, ChildrenAreReadByNameWithTheirWordTables)
{
    // Odd values have fixed outcomes: text that is no number reads as 0 rather than the default 1,
    // a weight of -3 wraps in 16 bits to 65536 - 3 = 65533, and special keeps the low 8 bits, 258
    // - 256 = 2. The optic lands in installed slot 1 and the sword in slot 3. An unknown element
    // is passed over.
    auto armor = StuffProtoRead<ArmorProto>("<id>10005</id><count>abc</count><weight>-3</weight><ispersonal>YES</ispersonal>"
                                  "<isattachment>0</isattachment><special>258</special>"
                                  "<drawattachment>no</drawattachment>"
                                  "<optic>50111</optic><sword>58910</sword><damageblind>0.25</damageblind>"
                                  "<maxdamageresistance>4.5</maxdamageresistance><unknown>7</unknown>");
    EXPECT_EQ(armor->id, 10005);
    EXPECT_EQ(armor->count, 0);
    EXPECT_EQ(armor->weight, 65533);
    EXPECT_TRUE(armor->ispersonal);
    EXPECT_TRUE(armor->isattachment) << "set by its presence";
    EXPECT_EQ(armor->special, 2);
    EXPECT_FALSE(armor->drawattachment);
    EXPECT_EQ(armor->installed, (std::array<uint16_t, 5> { 0, 50111, 0, 58910, 0 }));
    EXPECT_EQ(armor->resistances[4], 0.25f);
    EXPECT_EQ(armor->maxdamageresistance, 4.5f);

    // An element for one sex wins over the shared faceid whether it comes before or after it. When
    // the shared one is repeated, the first value stays for both.
    auto faces = StuffProtoRead<WeaponProto>("<faceid_male>5</faceid_male><faceid>7</faceid><faceid_female>9</faceid_female>");
    EXPECT_EQ(faces->faceidMale, 5);
    EXPECT_EQ(faces->faceidFemale, 9);
    auto shared = StuffProtoRead<WeaponProto>("<faceid>7</faceid><faceid>8</faceid>");
    EXPECT_EQ(shared->faceidMale, 7);
    EXPECT_EQ(shared->faceidFemale, 7);

    // The word sword gives slot 3, the same index the sword element fills in the installed array
    // above.
    auto upgrade = StuffProtoRead<StuffUpgradeProto>("<type>sword</type><type>Laser</type><forprotoid>50001</forprotoid>");
    EXPECT_EQ(upgrade->type, 3) << "an unknown word keeps the earlier slot";
    EXPECT_EQ(upgrade->forprotoid, 50001);

    auto special = StuffProtoRead<SpecialProto>("<note>stuff.letter_note</note><kind>1</kind>");
    EXPECT_EQ(special->note, "stuff.letter_note");
    EXPECT_EQ(special->kind, 1);
}

TEST(StuffProto, WeaponClassesSupplyListsAndShotCount)
{
    struct Case {
        const char* children;
        int32_t weapontype;
        const char* icon;
    };
    // Class words are matched with their case, so Mine leaves the class at -1 and the icon empty.
    // In the last row the second element does not displace the first.
    const Case cases[] = {
        { "<weapontype>mine</weapontype>", 10, "#{s_mine}" },
        { "<weapontype>Mine</weapontype>", -1, "" },
        { "<weapontype>melee</weapontype>", 0, "#{s_melee}" },
        { "<weapontype>sniperrifle</weapontype><weapontype>bow</weapontype>", 5, "#{s_sniperrifle}" },
    };
    for (const Case& test : cases) {
        auto weapon = StuffProtoRead<WeaponProto>(test.children);
        EXPECT_EQ(weapon->weapontype, test.weapontype) << test.children;
        // A weapon's class number doubles as its skill index, so an unset class also means no
        // skill.
        EXPECT_EQ(weapon->GetSkillIndex(), test.weapontype) << test.children;
        EXPECT_EQ(weapon->GetIconMarkup(), test.icon) << test.children;
    }

    // Each supply element appends to the list, even with another element in between. Naming a
    // supply also lifts a shot count of 0 to 1, while a count of 3 given beforehand survives. The
    // ignoreshelter flag is set by its presence, whatever its text.
    auto twoSupplies =
        StuffProtoRead<WeaponProto>("<supply>49000</supply><ignoreshelter>0</ignoreshelter><supply>49002</supply>");
    EXPECT_EQ(twoSupplies->supply, (std::vector<int32_t> { 49000, 49002 }));
    EXPECT_EQ(twoSupplies->bullet_per_shot, 1);
    EXPECT_TRUE(twoSupplies->ignoreshelter);
    EXPECT_EQ(StuffProtoRead<WeaponProto>("<bullet_per_shot>0</bullet_per_shot><supply>1</supply>")->bullet_per_shot, 1);
    EXPECT_EQ(StuffProtoRead<WeaponProto>("<bullet_per_shot>3</bullet_per_shot><supply>1</supply>")->bullet_per_shot, 3);
    auto ranges = StuffProtoRead<WeaponProto>("<damage2_max>40</damage2_max><distance_min>2.5</distance_min><angle>30</angle>");
    EXPECT_EQ(ranges->damage2_max, 40);
    EXPECT_EQ(ranges->distance_min, 2.5f);
    EXPECT_EQ(ranges->angle, 30.0f);
}

TEST(StuffProto, ItemLevelCountsTheSkillRequirement)
{
    struct Case {
        int32_t skill;
        uint16_t expected;
    };
    // The level stays 3 throughout and only the skill varies. Zero and negative skills leave the
    // item level at 3; positive ones raise it, but not in proportion, since doubling 25 to 50
    // moves the result from 10 to 15.
    for (const Case& test : { Case { 25, 10 }, Case { 50, 15 }, Case { 19, 9 }, Case { -7, 3 }, Case { 0, 3 } }) {
        auto proto = StuffProtoRead<ArmorProto>("<level>3</level><skill>" + std::to_string(test.skill) + "</skill>");
        EXPECT_EQ(proto->GetItemLevel(), test.expected) << test.skill;
    }
}

TEST(StuffProto, PlaySoundWithoutSoundsReportsFalse)
{
    auto weapon = StuffProtoRead<WeaponProto>("");
    EXPECT_FALSE(weapon->PlaySound(false));
    EXPECT_FALSE(weapon->PlaySound(true));
}

TEST(StuffProto, TrapFindsItsPlantedWeaponAndWarnsAboutAnyOtherKind)
{
    Application::Instance();
    TempFolder folder;
    // The folder object has to outlive the reads below, and the data must be set up first because
    // the weapon pointer is filled during construction.
    UseDataPrototypes(folder);
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();

    auto damaging = StuffProtoRead<TrapProto>("<weapon>60001</weapon>");
    ASSERT_NE(damaging->weapon, nullptr);
    EXPECT_EQ(damaging->weapon->id, 60001);
    // This check has to come before the armour read, which logs the very text that must be absent
    // here.
    EXPECT_FALSE(capture->Contains("Cannot find Trap weapon"));

    // An id of another kind leaves the pointer null and logs a warning with the id, so users of a
    // trap must expect a null weapon.
    auto onArmour = StuffProtoRead<TrapProto>("<weapon>10001</weapon>");
    EXPECT_EQ(onArmour->weapon, nullptr);
    EXPECT_TRUE(capture->ContainsAtLevel("Cannot find Trap weapon. ID: 10001", LogLevelWarning.value));
}

}
