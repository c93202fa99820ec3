/*
 * Checks how prototypes of items, perks, abilities and clan medals are read from XML files and
 * found by id. The first test works on the shared data tree from UseDataPrototypes and compares
 * known ids and counts; the other tests write a few small files of their own into a temporary
 * folder. The first lookup of a real id loads its category, so the folder has to be filled and
 * made current before it. The log capture is attached before that lookup as well, because load
 * counts and refused entries are judged by their log lines.
 */
#include "core/app/Application.h"
#include "rules/PrototypeRepository.h"
#include "support/DataItems.h"
#include "support/LogCapture.h"
#include "support/SceneGraphFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

namespace {

constexpr const char* kStuffFolder = "data/prototype/-stuff/";
// The trap names weapon 60001, which the tests using this text do not supply, so the weapon lookup
// is bound to fail while the trap itself still loads.
constexpr const char* kMineTrap = "<stuff><id>60201</id><weapon>60001</weapon></stuff>";

// A data tree of the test's own in its working folder.
void UseOwnTree(const TempFolder& folder)
{
    // The repository reads paths such as data/prototype/-stuff/ relative to the working folder, so
    // this has to come before the first lookup.
    std::filesystem::current_path(folder.Path());
    SceneGraphStoringIn(folder);
}

// Counts entries at warning level or any higher level number, so errors are caught as well as
// plain warnings.
bool HasWarning(const LogCapture& capture)
{
    for (const LogCapture::Entry& entry : capture.GetEntries()) {
        if (entry.level >= LogLevelWarning.value)
            return true;
    }
    return false;
}

TEST(PrototypeRepository, TheDataTreeLoadsEveryCategoryWithoutAWarning)
{
    Application::Instance();
    TempFolder folder;
    UseDataPrototypes(folder);
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    PrototypeRepository* repository = PrototypeRepository::Instance();

    // Listing by type, id 0 and perk kind 2 are answered without touching the files. The empty log
    // proves it, as a load would write its count lines.
    EXPECT_TRUE(repository->ListWeaponsOfType(WeaponProto::kClassGrenade).empty()) << "no load before a lookup";
    EXPECT_EQ(repository->FindStuff(0), nullptr);
    EXPECT_EQ(repository->FindPerk(2, 1), nullptr);
    EXPECT_TRUE(capture->GetEntries().empty());

    // Unit and clan perks are loaded apart and log the same wording, hence two "Perks loaded"
    // lines: 13 for units and 2 for clans, the latter matching the size of the clan map below.
    repository->LoadAll();
    EXPECT_TRUE(capture->Contains("* Stuff prototypes loaded: 39"));
    EXPECT_TRUE(capture->Contains("* Perks loaded: 13"));
    EXPECT_TRUE(capture->Contains("* Perks loaded: 2"));
    EXPECT_TRUE(capture->Contains("* Abilities loaded: 7"));
    EXPECT_TRUE(capture->Contains("* Clan Awards loaded: 3"));
    EXPECT_FALSE(HasWarning(*capture));

    struct Case {
        uint16_t id;
        int32_t kind;
        uint16_t stackSize;
    };
    const Case cases[] = {
        { kRifleProto, StuffProto::kKindWeapon, 1 },
        { kVestProto, StuffProto::kKindArmor, 1 },
        { kAmmoProto, StuffProto::kKindSupply, 30 },
        { kMedkitProto, StuffProto::kKindMedkit, 3 },
        { kLetterProto, StuffProto::kKindSpecial, 1 },
        { 58999, StuffProto::kKindWeapon, 1 },
        { 60201, StuffProto::kKindTrap, 3 },
        { 30001, StuffProto::kKindOptic, 1 },
        { 50111, StuffProto::kKindOptic, 1 },
        { 50131, StuffProto::kKindSilencer, 1 },
        { 50151, StuffProto::kKindLaserPointer, 1 },
        { 50010, StuffProto::kKindUpgrade, 1 },
    };
    for (const Case& test : cases) {
        IntrusivePtr<StuffProto> proto = repository->FindStuff(test.id);
        ASSERT_NE(proto, nullptr) << test.id;
        EXPECT_EQ(proto->GetKind(), test.kind) << test.id;
        EXPECT_EQ(proto->count, test.stackSize) << test.id;
        EXPECT_NE(proto->visual, nullptr) << test.id;
    }
    // Collects the distinct skill indexes of the weapons. The set drops repeats, so a size of 11
    // means eleven different classes and not eleven weapons.
    std::set<int32_t> classes;
    for (uint16_t id : repository->ListStuffOfKind(StuffProto::kKindWeapon))
        classes.insert(repository->FindStuff(id)->GetSkillIndex());
    EXPECT_EQ(classes.size(), 11u) << "a weapon of every class";
    EXPECT_EQ(repository->ListWeaponsOfType(WeaponProto::kClassGrenade), (std::vector<uint16_t> { 59001, 59010 }));
    EXPECT_EQ(repository->ListStuffOfKind(StuffProto::kKindTrap), (std::vector<uint16_t> { 60201, 60202 }));
    // Plain auto drops the reference, so this is a copy of the trap prototype that outlives the
    // temporary pointer returned by FindStuff.
    auto mine = static_cast<const TrapProto&>(*repository->FindStuff(60201));
    ASSERT_NE(mine.weapon, nullptr);
    EXPECT_EQ(static_cast<const WeaponProto&>(*mine.weapon).weapontype, WeaponProto::kClassMine);
    // A trap may have no weapon at all. That is no fault in the data, as the check for warnings
    // after the load has shown.
    EXPECT_EQ(static_cast<const TrapProto&>(*repository->FindStuff(60202)).weapon, nullptr);

    // Looks from the installed item back to the upgrade that provides it: 58910 leads to upgrade
    // 50013. Id 0 means no installed item and finds nothing.
    ASSERT_NE(repository->FindUpgradeByInstalledId(58910), nullptr);
    EXPECT_EQ(repository->FindUpgradeByInstalledId(58910)->id, 50013);
    EXPECT_EQ(repository->FindUpgradeByInstalledId(0), nullptr);
    EXPECT_EQ(repository->FindPerk(PrototypeRepository::kUnitPerks, 3)->required_perc, (std::set<int16_t> { 2 }));
    EXPECT_TRUE(repository->FindPerk(PrototypeRepository::kUnitPerks, 10)->implantant);
    EXPECT_NE(repository->FindPerk(PrototypeRepository::kClanPerks, 2), nullptr);
    EXPECT_EQ(repository->GetPerkMap(PrototypeRepository::kClanPerks)->size(), 2u);
    // Valid owner kinds are 0 for units and 1 for clans, so kind 2 has no map and gives null.
    EXPECT_EQ(repository->GetPerkMap(2), nullptr);
    EXPECT_EQ(repository->FindAbility(3)->requiredlevel, 10);
    EXPECT_EQ(repository->FindClanMedal(2)->id, 2);
    // Has to stand before the failing lookups below, since those add warnings of their own to the
    // same capture.
    EXPECT_FALSE(HasWarning(*capture));

    struct Missing {
        // Kept as a function so that the lookup runs inside the loop, just before its log line is
        // searched for.
        std::function<bool()> lookup;
        const char* line;
    };
    const Missing missing[] = {
        { [&] { return repository->FindStuff(12345) == nullptr; }, "Stuff not found. id: 12345" },
        { [&] { return repository->FindPerk(0, -4) == nullptr; }, "Unit Perk not found: -4" },
        { [&] { return repository->FindPerk(1, 9) == nullptr; }, "Clan Perk not found: 9" },
        { [&] { return repository->FindAbility(77) == nullptr; }, "Ability not found: 77" },
        { [&] { return repository->FindClanMedal(65535) == nullptr; }, "ClanMedal prototype not found: 65535" },
    };
    for (const Missing& test : missing) {
        EXPECT_TRUE(test.lookup()) << test.line;
        EXPECT_TRUE(capture->ContainsAtLevel(test.line, LogLevelWarning.value)) << test.line;
    }
}

TEST(PrototypeRepository, LaterCopiesWinAndIdZeroIsRefusedAsTheFileSays)
{
    Application::Instance();
    TempFolder folder;
    // One group holds the cases that matter: 50001 twice with weights 3 and 4, an item with id 0,
    // and a note element that must not be taken for an item.
    folder.WriteFile(std::string(kStuffFolder) + "50000-50999-assault.xml",
        "<group><stuff><id>50001</id><weight>3</weight></stuff><stuff><id>0</id></stuff>"
        "<note><id>50003</id></note><stuff><id>50001</id><weight>4</weight></stuff></group>");
    // A lone stuff element is accepted as the root without a group. This file is read after the
    // assault file, so its weight 5 replaces the 4 that had replaced 3.
    folder.WriteFile(
        std::string(kStuffFolder) + "58000-58899-pistol.xml", "<stuff><id>50001</id><weight>5</weight></stuff>");
    folder.WriteFile(std::string(kStuffFolder) + "52000-52999-sniper.xml", "<stuff><weight>5</weight></stuff>");
    // The group is never closed, so the XML is malformed and item 53001 does not enter the count.
    folder.WriteFile(std::string(kStuffFolder) + "53000-53999-submachine.xml", "<group><stuff><id>53001</id></stuff>");
    folder.WriteFile(std::string(kStuffFolder) + "60201-60221-trap.xml", kMineTrap);
    UseOwnTree(folder);
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    PrototypeRepository* repository = PrototypeRepository::Instance();

    IntrusivePtr<StuffProto> rifle = repository->FindStuff(50001);
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->weight, 5) << "the file read later wins";
    // The two are 50001, counted once despite its three copies, and trap 60201, which stays
    // although its weapon cannot be found.
    EXPECT_TRUE(capture->Contains("* Stuff prototypes loaded: 2"));
    EXPECT_TRUE(capture->ContainsAtLevel(
        "Invalid stuff prototype: data/prototype/-stuff/52000-52999-sniper.xml", LogLevelWarning.value));
    EXPECT_EQ(repository->FindStuff(50003), nullptr) << "only stuff elements in a group";
    // The failed weapon lookup leaves two lines: the trap's own message and the general one for an
    // unknown item id.
    EXPECT_TRUE(capture->Contains("Cannot find Trap weapon. ID: 60001"));
    EXPECT_TRUE(capture->Contains("Stuff not found. id: 60001"));
}

TEST(PrototypeRepository, WithoutItemFilesATrapLooksItsWeaponUpOnceAndEmptyCategoriesLoadAgain)
{
    Application::Instance();
    TempFolder folder;
    folder.WriteFile(std::string(kStuffFolder) + "60201-60221-trap.xml", kMineTrap);
    folder.WriteFile("data/prototype/-ability.xml", "<ability><id>1</id></ability>");
    UseOwnTree(folder);
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    PrototypeRepository* repository = PrototypeRepository::Instance();

    EXPECT_NE(repository->FindStuff(60201), nullptr);
    EXPECT_TRUE(capture->Contains("Cannot find Trap weapon. ID: 60001"));

    // An empty category does not count as loaded, so the second call reads the file again. The
    // trap lookup above adds no ability line, which shows that finding an item does not load
    // abilities; the total would be 3 otherwise.
    EXPECT_EQ(repository->FindAbility(1), nullptr);
    EXPECT_EQ(repository->FindAbility(1), nullptr);
    size_t countLines = 0;
    for (const LogCapture::Entry& entry : capture->GetEntries())
        countLines += entry.text.find("* Abilities loaded: 0") != std::string::npos ? 1 : 0;
    EXPECT_EQ(countLines, 2u) << "an ability file without a group loads nothing and is read again";
    EXPECT_EQ(repository->FindClanMedal(1), nullptr);
    EXPECT_TRUE(capture->ContainsAtLevel("Cannot read file: data/prototype/-clanaward.xml", LogLevelWarning.value));
}

TEST(PrototypeRepository, PerksAbilitiesAndAwardsFollowTheirIdRules)
{
    Application::Instance();
    TempFolder folder;
    folder.WriteFile("data/prototype/perc/single.xml", "<perc><id>0</id><name>zero</name></perc>");
    // Lies one folder deeper to show that subfolders are searched. Its unnamed perk 0 must not
    // displace the one named "zero".
    folder.WriteFile("data/prototype/perc/more/group.xml",
        "<group><perc><id>0</id></perc><perc><id>-5</id><name>negative</name></perc><skill/></group>");
    folder.WriteFile("data/prototype/perc/empty.xml", "");
    // A negative id is accepted inside the unit group above (-5), but as the lone root of this
    // clan file -2 is refused.
    folder.WriteFile("data/prototype/perc2/bad.xml", "<perc><id>-2</id></perc>");
    folder.WriteFile("data/prototype/-ability.xml",
        "<group><ability><id>4</id><value>1</value></ability><ability><id>-1</id></ability>"
        "<ability><id>4</id><value>2</value></ability></group>");
    // 65537 is 0x10001 and becomes 1, the one valid medal. 65536 becomes 0 and is refused like the
    // explicit 0 and the medal without an id, so the load count is 1.
    folder.WriteFile("data/prototype/-clanaward.xml",
        "<group><medal><id>65537</id></medal><medal><id>0</id></medal><medal/><medal><id>65536</id></medal></group>");
    UseOwnTree(folder);
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    PrototypeRepository* repository = PrototypeRepository::Instance();

    ASSERT_NE(repository->FindPerk(0, 0), nullptr);
    EXPECT_EQ(repository->FindPerk(0, 0)->name, "zero");
    EXPECT_EQ(repository->FindPerk(0, -5)->name, "negative");
    // The two are perks 0 and -5; the second perk 0 and the skill element add nothing.
    EXPECT_TRUE(capture->Contains("* Perks loaded: 2"));
    EXPECT_TRUE(capture->ContainsAtLevel(
        "Invalid Perk prototype in file: data/prototype/perc/more/group.xml", LogLevelWarning.value));
    EXPECT_TRUE(capture->ContainsAtLevel("Empty Perk file: data/prototype/perc/empty.xml", LogLevelWarning.value));
    EXPECT_EQ(repository->FindPerk(1, -2), nullptr);
    EXPECT_TRUE(capture->Contains("Invalid Perk prototype in file: data/prototype/perc2/bad.xml"));

    ASSERT_NE(repository->FindAbility(4), nullptr);
    // Abilities keep the first copy, unlike items, where the last one read wins. The second
    // ability 4 is reported as invalid, and the count of 2 is made up of 4 and -1, so a negative
    // id is allowed here.
    EXPECT_EQ(repository->FindAbility(4)->value, 1) << "the first of two with one id";
    EXPECT_TRUE(capture->ContainsAtLevel("Invalid Ability found!", LogLevelWarning.value));
    EXPECT_TRUE(capture->Contains("* Abilities loaded: 2"));

    // An id keeps its low 16 bits.
    ASSERT_NE(repository->FindClanMedal(1), nullptr);
    EXPECT_EQ(repository->FindClanMedal(1)->id, 1);
    EXPECT_EQ(repository->FindClanMedal(0), nullptr);
    EXPECT_TRUE(capture->ContainsAtLevel("Invalid Clan Award prototype found!", LogLevelWarning.value));
    EXPECT_TRUE(capture->Contains("* Clan Awards loaded: 1"));
}

}
