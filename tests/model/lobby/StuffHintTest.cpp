#include "client/GameClient.h"
#include "core/app/Application.h"
#include "model/lobby/Player.h"
#include "model/lobby/StuffHint.h"
#include "model/world/GameContainer.h"
#include "rules/PrototypeRepository.h"
#include "rules/StatBonus.h"
#include "support/DataItems.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t kHeavyArmorProto = 10002;
constexpr uint16_t kSniperProto = 52001;
constexpr uint16_t kSmgProto = 53001;
constexpr uint16_t kSilencerKitProto = 50010;
constexpr uint16_t kLaserKitProto = 50014;
constexpr uint16_t kTrophyProto = 101;
constexpr uint16_t kSecondAmmoProto = 49001;
constexpr uint16_t kGrenadeProto = 59001;
constexpr uint16_t kLauncherKitProto = 50012;
constexpr uint16_t kBayonetKitProto = 50013;
constexpr uint16_t kMineTrapProto = 60201;
constexpr uint16_t kSensorProto = 60202;
constexpr uint16_t kBinocularProto = 30001;
// The test's own prototypes: a grenade needing 30 points and an upgrade for an unknown item.
constexpr uint16_t kHardGrenadeProto = 59050;
constexpr uint16_t kStrayUpgradeProto = 50090;
// Damage 5 near and 8 far, reaching 1.9 or 8 cells, firing ammunition with a pictogram; a mine that shocks;
// a grenade that poisons.
constexpr uint16_t kNearPistolProto = 58050;
constexpr uint16_t kFarPistolProto = 58051;
constexpr uint16_t kShockMineProto = 60050;
constexpr uint16_t kPoisonGrenadeProto = 59051;
constexpr const char* kOwnWeapons = "<group>"
    "<stuff><id>58050</id><description>stuff.pistol1</description><weapontype>pistol</weapontype>"
    "<damage1_min>5</damage1_min><damage1_max>5</damage1_max><damage2_min>8</damage2_min><damage2_max>8</damage2_max>"
    "<distance_min>1</distance_min><distance_max>1.9</distance_max><accuracy1>0.9</accuracy1>"
    "<accuracy2>0.5</accuracy2><supply>49050</supply></stuff>"
    "<stuff><id>58051</id><description>stuff.pistol1</description><weapontype>pistol</weapontype>"
    "<damage1_min>5</damage1_min><damage1_max>5</damage1_max><damage2_min>8</damage2_min><damage2_max>8</damage2_max>"
    "<distance_min>1</distance_min><distance_max>8</distance_max><accuracy1>0.9</accuracy1>"
    "<accuracy2>0.5</accuracy2><supply>49050</supply></stuff>"
    "<stuff><id>60050</id><description>stuff.mine1</description><weapontype>mine</weapontype>"
    "<splashradius>1</splashradius><damageshock>0.25</damageshock><damage1_min>15</damage1_min>"
    "<damage1_max>20</damage1_max><damage2_min>25</damage2_min><damage2_max>35</damage2_max></stuff>"
    "<stuff><id>59051</id><description>stuff.grenade1</description><weapontype>grenade</weapontype>"
    "<splashradius>2</splashradius><damagepoison>20</damagepoison><damage1_min>10</damage1_min>"
    "<damage1_max>14</damage1_max><damage2_min>20</damage2_min><damage2_max>30</damage2_max>"
    "<distance_max>7</distance_max></stuff>"
    "</group>";
constexpr int32_t kSkillSmg = 3;
constexpr int32_t kSkillSniper = 5;
constexpr int32_t kSkillGrenade = 6;
constexpr const char* kRequired = "\n#{!0xFFFF4040}Required:#{!}";

class StuffHintTest : public testing::Test {
protected:
    StuffHintTest()
    {
        Application::Instance();
        UseDataPrototypes(m_folder);
        PrototypeRepository* repository = PrototypeRepository::Instance();
        repository->FindStuff(kVestProto);
        m_folder.WriteFile("grenade.xml",
            "<stuff><id>59050</id><description>stuff.grenade1</description><weapontype>grenade</weapontype>"
            "<skill>30</skill></stuff>");
        m_folder.WriteFile("upgrade.xml",
            "<stuff><id>50090</id><description>stuff.upgrade_optic</description><type>optic</type>"
            "<forprotoid>12345</forprotoid></stuff>");
        m_folder.WriteFile("weapons.xml", kOwnWeapons);
        m_folder.WriteFile("ammo.xml",
            "<stuff><id>49050</id><description>stuff.ammo_heavy</description><pictogram>#{s_ammo}</pictogram></stuff>");
        repository->LoadStuffFile(m_folder / "ammo.xml", StuffProto::kKindSupply);
        repository->LoadStuffFile(m_folder / "grenade.xml", StuffProto::kKindWeapon);
        repository->LoadStuffFile(m_folder / "weapons.xml", StuffProto::kKindWeapon);
        repository->LoadStuffFile(m_folder / "upgrade.xml", StuffProto::kKindUpgrade);
        GameClient::Instance()->ownPlayer = MakeCounted<Player>();
    }

    static std::string Title(const IntrusivePtr<Stuff>& item, const std::string& name)
    {
        const std::string colour = std::to_string(static_cast<int32_t>(item->GetNameColor()));
        return Stuff::GetIconMarkup(item) + "#{!0xFF000000}#[@1]#[*0]#[!" + colour + "]" + name + "\n";
    }

    // What follows the title of a shop hint: the kind lines.
    static std::string KindLines(const IntrusivePtr<Stuff>& item, const GameContainer* container = nullptr)
    {
        const std::string hint = BuildStuffHint(item, nullptr, nullptr, 0, container, false, false);
        const std::string title = Title(item, item->GetDisplayName(true));
        EXPECT_EQ(hint.substr(0, title.size()), title);
        return hint.substr(std::min(title.size(), hint.size()));
    }

    static IntrusivePtr<GameContainer> Holding(std::initializer_list<uint16_t> protos)
    {
        auto container = MakeCounted<GameContainer>(1, 20);
        int64_t id = 100;
        for (uint16_t proto : protos)
            container->AddStuff(MakeItem(++id, proto));
        return container;
    }

    TempFolder m_folder;
};

TEST_F(StuffHintTest, ShopItemShowsTitleKindLinesAndTheDiagnosticLineOfAFlaggedPlayer)
{
    IntrusivePtr<Stuff> vest = MakeItem(77, kVestProto);
    const std::string shop = Title(vest, "Armour vest") + "\nDamage resistance up to 300%";
    EXPECT_EQ(BuildStuffHint(vest, nullptr, nullptr, 0, nullptr, false, false), shop);

    GameClient::Instance()->ownPlayer->flags = Player::kFlagDiagnostics;
    const std::string level = std::to_string(vest->GetPrototype()->GetItemLevel());
    EXPECT_EQ(BuildStuffHint(vest, nullptr, nullptr, 0, nullptr, false, false),
        shop + "\nLevel: " + level + ", Rank: 0, ProtoID: 10001, ID: 77");
}

TEST_F(StuffHintTest, TwoLineNamePutsTheIconBeforeTheSecondLine)
{
    IntrusivePtr<Stuff> rifle = MakeItem(1, kRifleProto);
    rifle->modifications.ids = { 37, 39, 42 };
    const std::string hint = BuildStuffHint(rifle, nullptr, nullptr, 0, nullptr, false, false);
    const std::string colour = std::to_string(static_cast<int32_t>(rifle->GetNameColor()));
    const std::string expected = "#{!0xFF000000}#[@1]#[*0]#[!" + colour + "]Unrestrained Unstoppable Fated \n"
        + Stuff::GetIconMarkup(rifle) + "#{!0xFF000000}#[@1]#[*0]#[!" + colour + "]Assault rifle\n";
    EXPECT_EQ(hint.substr(0, expected.size()), expected);
}

TEST_F(StuffHintTest, RequirementBlock)
{
    StatBonus bonus;
    bonus.skills[kSkillSniper] = 10;
    bonus.skills[kSkillSmg] = -3;
    bonus.skills[kSkillGrenade] = 45;
    struct Case {
        uint16_t proto;
        int32_t level;
        bool penalty;
        std::string text;
    };
    const Case cases[] = {
        { kHeavyArmorProto, 5, false, std::string(kRequired) + "\n   level 6\n" },
        { kHeavyArmorProto, 6, false, "" },
        { kHeavyArmorProto, 0, false, "" },
        { kSniperProto, 0, false, std::string(kRequired) + "\n   Sniper rifles 30\n" },
        { kSmgProto, 0, false, std::string(kRequired) + "\n   Submachine guns \n" },
        { kHardGrenadeProto, 0, false, "" },
        { kHardGrenadeProto, 0, true, std::string(kRequired) + "\n   grenades 50\n" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetStuffRequirementError(MakeItem(1, c.proto), &bonus, c.level, nullptr, c.penalty), c.text)
            << c.proto << " at " << c.level;
    }
    EXPECT_EQ(GetStuffRequirementError(MakeItem(1, kSniperProto), nullptr, 0, nullptr, false), "");

    const StatBonus before = bonus;
    const std::string hint = BuildStuffHint(MakeItem(1, kHardGrenadeProto), &bonus, nullptr, 1, nullptr, true, true);
    EXPECT_NE(hint.find("\n   grenades 50\n"), std::string::npos) << hint;
    EXPECT_EQ(bonus.skills, before.skills) << "the penalty works on a copy";
}

TEST_F(StuffHintTest, OwnerLines)
{
    IntrusivePtr<Stuff> vest = MakeItem(5, kVestProto);
    vest->durability = 300;
    const std::string title = Title(vest, "Armour vest") + "\nDamage resistance up to 300%";
    EXPECT_EQ(BuildStuffHint(vest, nullptr, nullptr, 0, nullptr, true, false),
        title + "\nWeight: 6\nCondition: 300/500");
    vest->durability = 20000;
    EXPECT_EQ(BuildStuffHint(vest, nullptr, nullptr, 0, nullptr, true, false), title + "\nWeight: 6");

    GameClient::Instance()->marketIds.insert(5);
    EXPECT_EQ(BuildStuffHint(vest, nullptr, nullptr, 0, nullptr, true, false),
        title + "\nWeight: 6\n#{!0xFFFF4040}Not available now#{!}");
    EXPECT_EQ(BuildStuffHint(vest, nullptr, nullptr, 0, nullptr, false, false), title);

    IntrusivePtr<Stuff> ammo = MakeItem(6, kAmmoProto);
    ammo->count = 12;
    EXPECT_NE(BuildStuffHint(ammo, nullptr, nullptr, 0, nullptr, true, false).find("\nCount: 12"), std::string::npos);
}

TEST_F(StuffHintTest, UpgradeAndSpecialHints)
{
    const std::string forRifle = "\nFor: " + Stuff::GetIconMarkup(MakeItem(1, kRifleProto)) + "Assault rifle\n";
    struct Case {
        uint16_t proto;
        std::string ownText;
        std::string hint;
    };
    const Case cases[] = {
        { kSilencerKitProto, "", forRifle + "\nCritical power +60%" },
        { kLaserKitProto, "", forRifle + "\nLaser sight: better aim" },
        { kStrayUpgradeProto, "", "#{!0xFFFF0000}Invalid Weapon Upgrade" },
        { kLetterProto, "$stuff.vest", "A letter: Armour vest" },
        { kTrophyProto, "won", "A trophy of a won battle.\nwon" },
        { kTrophyProto, "", "A trophy of a won battle." },
    };
    for (const Case& c : cases) {
        IntrusivePtr<Stuff> item = MakeItem(1, c.proto);
        item->text = c.ownText;
        const std::string hint = BuildStuffHint(item, nullptr, nullptr, 0, nullptr, false, false);
        const std::string title = Title(item, item->GetDisplayName(true));
        EXPECT_EQ(hint, title + c.hint) << c.proto;
    }
}


TEST_F(StuffHintTest, KindLines)
{
    const std::string needsPictogramRounds = "\nNeeds ammunition: #{s_ammo}(1)\n";
    const std::string forRifle = "\nFor: " + Stuff::GetIconMarkup(MakeItem(1, kRifleProto)) + "Assault rifle\n";
    struct Case {
        uint16_t proto;
        std::string lines;
    };
    const Case cases[] = {
        { kNearPistolProto, "\nDamage: 5-8, distance: 1\nHit chance: 90%" + needsPictogramRounds },
        { kFarPistolProto, "\nDamage: 5-8, distance: 1-8\nNear: 5 at 90%, far: 8 at 50%" + needsPictogramRounds },
        { kShockMineProto, "\nDamage: 15-35, radius 1\nShock 2 turns (25%)" },
        { kGrenadeProto, "\nDamage: 10-30, distance 0-7, radius 2, dispersion 0" },
        { kPoisonGrenadeProto, "\nDamage: 10-30, distance 0-7, radius 2, dispersion 0\nPoison 13 turns (20)" },
        { kMineTrapProto, "\nDetection level: 3\nDamage: 15-35, radius 1" },
        { kSensorProto, "\nView radius: 4" },
        { kMedkitProto, "\nHeals 20 hp" },
        { kBinocularProto, "\nView radius: 3" },
        { kLauncherKitProto,
            forRifle + "\nDamage: 8-24, distance 3-10, radius 1, dispersion 0\nNeeds ammunition: (1)\n" },
        { kBayonetKitProto, forRifle + "\nDamage: 8-12, distance: 0-1\nNear: 8-12 at 100%, far: 8-12 at 100%" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KindLines(MakeItem(1, c.proto)), c.lines) << c.proto;
}

TEST_F(StuffHintTest, CriticalValuesOnlyForAFlaggedPlayer)
{
    IntrusivePtr<Stuff> rifle = MakeItem(1, kRifleProto);
    EXPECT_EQ(KindLines(rifle).find("Critical"), std::string::npos);
    GameClient::Instance()->ownPlayer->flags = Player::kFlagDiagnostics;
    EXPECT_NE(KindLines(rifle).find("\nCritical chance +5%\nCritical power +150%"), std::string::npos);
}

TEST_F(StuffHintTest, AmmunitionAndFittingWeaponsFromTheContainer)
{
    IntrusivePtr<GameContainer> armed = Holding({ kRifleProto, kAmmoProto, kRifleProto, kSecondRifleProto, kAmmoProto });
    const std::string rifleIcon = Stuff::GetIconMarkup(MakeItem(1, kRifleProto));
    EXPECT_EQ(KindLines(MakeItem(1, kAmmoProto), armed.Get()),
        "\nFits:\n" + rifleIcon + "Assault rifle\n" + rifleIcon + "Marksman assault rifle\n");
    EXPECT_EQ(KindLines(MakeItem(1, kAmmoProto), Holding({ kSecondAmmoProto }).Get()), "");

    IntrusivePtr<Stuff> rifle = MakeItem(1, kRifleProto);
    EXPECT_NE(KindLines(rifle, armed.Get()).find("\nAmmunition: Rifle rounds (1)\n"), std::string::npos);
    EXPECT_EQ(GetStuffRequirementError(rifle, nullptr, 0, armed.Get(), false), "");

    IntrusivePtr<GameContainer> unarmed = Holding({ kSecondAmmoProto });
    EXPECT_NE(KindLines(rifle, unarmed.Get()).find("\nNeeds ammunition: (1)\n"), std::string::npos);
    EXPECT_EQ(GetStuffRequirementError(rifle, nullptr, 0, unarmed.Get(), false), std::string(kRequired)
        + "\n   ammunition\n");
    EXPECT_EQ(GetStuffRequirementError(rifle, nullptr, 0, nullptr, false), "") << "no container, nothing to search";
}

}
