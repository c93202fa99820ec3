/*
 * Checks the hint text shown for an item, from its title to the lines about kind, owner and
 * requirements. The fixture loads the shared data prototypes and adds two of its own, and the
 * tests compare whole strings or a telling part of them. Besides the item, the text depends on
 * global state in GameClient: the flags of the own player and the set of market ids. The
 * constructor therefore installs a new player for each test.
 */
#include "rules/StuffHint.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "lobby/Player.h"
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
// The test's own prototypes: a grenade needing 30 points and an upgrade for an unknown item.
constexpr uint16_t kHardGrenadeProto = 59050;
constexpr uint16_t kStrayUpgradeProto = 50090;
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
        // This lookup makes the data tree load now. The two files below are then added to a filled
        // repository through direct calls.
        repository->FindStuff(kVestProto);
        m_folder.WriteFile("grenade.xml",
            "<stuff><id>59050</id><description>stuff.grenade1</description><weapontype>grenade</weapontype>"
            "<skill>30</skill></stuff>");
        m_folder.WriteFile("upgrade.xml",
            "<stuff><id>50090</id><description>stuff.upgrade_optic</description><type>optic</type>"
            "<forprotoid>12345</forprotoid></stuff>");
        repository->LoadStuffFile(m_folder / "grenade.xml", StuffProto::kKindWeapon);
        repository->LoadStuffFile(m_folder / "upgrade.xml", StuffProto::kKindUpgrade);
        GameClient::Instance()->ownPlayer = MakeCounted<Player>();
    }

    // Builds the expected title line. The markup carries the name colour as a signed decimal
    // number, hence the cast to int32_t before the conversion.
    static std::string Title(const IntrusivePtr<Stuff>& item, const std::string& name)
    {
        const std::string colour = std::to_string(static_cast<int32_t>(item->GetNameColor()));
        return Stuff::GetIconMarkup(item) + "#{!0xFF000000}#[@1]#[*0]#[!" + colour + "]" + name + "\n";
    }

    TempFolder m_folder;
};

TEST_F(StuffHintTest, ShopItemShowsTitleKindLinesAndTheDiagnosticLineOfAFlaggedPlayer)
{
    IntrusivePtr<Stuff> vest = MakeItem(77, kVestProto);
    const std::string shop = Title(vest, "Armour vest") + "\nDamage resistance up to 300%";
    EXPECT_EQ(BuildStuffHint(vest, nullptr, nullptr, 0, nullptr, false, false), shop);

    // The first hint was built before the flag was set, so the difference between the two strings
    // is exactly the diagnostic line.
    GameClient::Instance()->ownPlayer->flags = Player::kFlagDiagnostics;
    const std::string level = std::to_string(vest->GetPrototype()->GetItemLevel());
    EXPECT_EQ(BuildStuffHint(vest, nullptr, nullptr, 0, nullptr, false, false),
        shop + "\nLevel: " + level + ", Rank: 0, ProtoID: 10001, ID: 77");
}

TEST_F(StuffHintTest, TwoLineNamePutsTheIconBeforeTheSecondLine)
{
    IntrusivePtr<Stuff> rifle = MakeItem(1, kRifleProto);
    // Three modifications add three words and split the name over two lines. The icon then belongs
    // to the second line, next to the item's base name.
    rifle->modifications.ids = { 37, 39, 42 };
    const std::string hint = BuildStuffHint(rifle, nullptr, nullptr, 0, nullptr, false, false);
    const std::string colour = std::to_string(static_cast<int32_t>(rifle->GetNameColor()));
    const std::string expected = "#{!0xFF000000}#[@1]#[*0]#[!" + colour + "]Unrestrained Unstoppable Fated \n"
        + Stuff::GetIconMarkup(rifle) + "#{!0xFF000000}#[@1]#[*0]#[!" + colour + "]Assault rifle\n";
    // Compares the start alone, because the weapon's own lines follow the title.
    EXPECT_EQ(hint.substr(0, expected.size()), expected);
}

TEST_F(StuffHintTest, RequirementBlock)
{
    StatBonus bonus;
    // Three different states: 10 is too little for the sniper rifle, -3 marks a skill that cannot
    // be used at all, and 45 is enough for the grenade's 30 until the penalty applies.
    bonus.skills[kSkillSniper] = 10;
    bonus.skills[kSkillSmg] = -3;
    bonus.skills[kSkillGrenade] = 45;
    struct Case {
        uint16_t proto;
        int32_t level;
        bool penalty;
        std::string text;
    };
    // Level 0 skips the level check, so the heavy armour passes there but fails at 5. The sniper
    // line names the 30 needed, while the negative submachine skill gives a line without a number.
    // With the penalty the grenade asks for 50 instead of 30, which 45 does not reach.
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
    // Without a bonus there is nothing to compare skills with, so no requirement is reported.
    EXPECT_EQ(GetStuffRequirementError(MakeItem(1, kSniperProto), nullptr, 0, nullptr, false), "");

    // Copied before the call, because the hint gets the caller's bonus by pointer and a penalty
    // applied to it directly would remain there.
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
    // A durability above the maximum of 500 has no meaningful condition, so the whole line is left
    // out instead of showing 20000/500.
    vest->durability = 20000;
    EXPECT_EQ(BuildStuffHint(vest, nullptr, nullptr, 0, nullptr, true, false), title + "\nWeight: 6");

    // Marks the item with id 5 as being on the market. The notice belongs to the owner's view; the
    // shop view that follows stays unchanged.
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
    // An upgrade names the weapon it fits, and one for the unknown item 12345 gets an error text
    // instead. An item's own text starting with $ is a text key, so "$stuff.vest" becomes "Armour
    // vest". The trophy puts its own text on a new line, and an empty one adds no line break.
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

}
