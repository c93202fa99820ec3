/*
 * Checks item instances: their stream form, the values they derive from prototype, modifications
 * and installed parts, their names and colours, and the icon nodes built for them. The fixture
 * prepares the application, the string length format and a data tree; its tests then create items
 * by prototype id and set modifications or upgrades directly on the public fields. Items share
 * their prototype, so a test that changes one has to put it back. The last test stands outside the
 * fixture because it supplies its own, deliberately odd, prototype data.
 */
#include "battle/control/BattleController.h"
#include "core/app/Application.h"
#include "core/util/file/StreamOperators.h"
#include "rules/PrototypeRepository.h"
#include "rules/StatBonus.h"
#include "rules/Stuff.h"
#include "support/Bytes.h"
#include "support/DataItems.h"
#include "support/LogCapture.h"
#include "support/SceneGraphFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// These ids have to exist in the tree set up by UseDataPrototypes. The expected numbers in the
// tests below come from those entries, so a change of the data can fail a test without any change
// of code.
constexpr uint16_t kMinigunProto = 56001;
constexpr uint16_t kStuffSniperProto = 52001;
constexpr uint16_t kStuffSilencerKitProto = 50010;
constexpr uint16_t kStuffBayonetKitProto = 50013;
constexpr uint16_t kStuffLauncherKitProto = 50012;
constexpr uint16_t kStuffHeavyArmorProto = 10002;
constexpr uint16_t kStuffTrophyProto = 101;
constexpr uint16_t kTicketProto = 102;
constexpr uint16_t kStuffMineTrapProto = 60201;

// The folder is a member, so it is constructed before the constructor body uses it and lasts until
// the test has ended.
class StuffTest : public testing::Test {
protected:
    StuffTest()
    {
        Application::Instance();
        // The setting is static and must be in place before an item is streamed. The letter's
        // expected size counts on it: 14 fixed bytes, 2 for the length and 6 for the text.
        BaseFile::ShortStringLengths = true;
        UseDataPrototypes(m_folder);
    }

    // The modifications are assigned without any check of their ids, which lets tests use unknown
    // ones such as 200. Each call gives a separate item, so changing the upgrades of one does not
    // touch another.
    static IntrusivePtr<Stuff> Item(uint16_t proto, ModificationSet modifications = {})
    {
        IntrusivePtr<Stuff> item = MakeItem(0, proto);
        item->modifications = modifications;
        return item;
    }

    static Bytes Written(const Stuff& item)
    {
        auto stream = MakeCounted<MemoryFile>();
        item.Write(*stream);
        return Content(stream);
    }

private:
    TempFolder m_folder;
};

// Zero marks an empty place. The position of an id matters to Compare, which treats 5, 6 and 6, 5
// as different sets.
ModificationSet StuffSet(uint8_t a, uint8_t b = 0, uint8_t c = 0)
{
    ModificationSet set;
    set.ids = { a, b, c };
    return set;
}

TEST_F(StuffTest, EveryKindRoundTripsThroughItsStreamForm)
{
    // Eight different id bytes show up a swapped or shortened id, and the -2 of the vest covers
    // the sign. The zeros among the upgrades check that empty slots keep their place in the
    // stream.
    IntrusivePtr<Stuff> rifle = MakeItem(0x0102030405060708, kRifleProto);
    rifle->upgrades = { 50131, 0, 59010, 0, 50151 };
    rifle->modifications = StuffSet(1, 17, 56);
    rifle->durability = 2500;
    IntrusivePtr<Stuff> vest = MakeItem(-2, kVestProto);
    vest->modifications = StuffSet(0, 30, 0);
    IntrusivePtr<Stuff> letter = MakeItem(3, kLetterProto);
    letter->text = "to you";
    IntrusivePtr<Stuff> ammo = MakeItem(4, kAmmoProto);
    ammo->count = 17;

    struct Case {
        IntrusivePtr<Stuff> item;
        size_t size;
    };
    // Id, prototype id and two 16-bit values make 14 bytes, which is all the ammunition needs. The
    // vest adds 3 modification bytes for 17, and the rifle adds five 2-byte upgrade slots on top
    // of that for 27. The letter has a text instead.
    for (const Case& test : { Case { rifle, 27 }, Case { vest, 17 }, Case { letter, 16 + 6 }, Case { ammo, 14 } }) {
        Bytes bytes = Written(*test.item);
        ASSERT_EQ(bytes.size(), test.size) << test.item->protoId;
        // The reader starts without a prototype. It takes the id from the stream, and the
        // prototype found for it decides which fields follow.
        auto read = MakeCounted<Stuff>();
        IntrusivePtr<MemoryFile> stream = Stream(bytes);
        stream->Seek(0, BaseFile::kSeekBegin);
        ASSERT_TRUE(read->Read(*stream)) << test.item->protoId;
        EXPECT_EQ(read->Compare(test.item), Stuff::kCompareIdentical) << test.item->protoId;
        // Writing the copy again compares every stored byte, whatever fields Compare looks at.
        EXPECT_EQ(Written(*read), bytes);

        // Every proper prefix has to be refused, from the empty stream up to one byte short. For
        // the letter, cuts from 16 to 21 leave a complete length with too little text behind it.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            auto truncated = MakeCounted<Stuff>();
            IntrusivePtr<MemoryFile> shortStream = Stream(Bytes(bytes.begin(), bytes.begin() + cut));
            shortStream->Seek(0, BaseFile::kSeekBegin);
            EXPECT_FALSE(truncated->Read(*shortStream)) << test.item->protoId << " cut at " << cut;
        }
    }
}

TEST_F(StuffTest, AnUnknownPrototypeStopsTheReadInsideTheItem)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    auto stream = MakeCounted<MemoryFile>();
    *stream << int64_t { 9 } << uint16_t { 12345 } << int16_t { 1 } << int16_t { 1 };
    stream->Seek(0, BaseFile::kSeekBegin);
    auto item = MakeCounted<Stuff>();
    EXPECT_FALSE(item->Read(*stream));
    // The read stops after 8 bytes of id and 2 of prototype id and leaves the other 4 unread. A
    // caller reading a sequence of items cannot simply carry on from this position.
    EXPECT_EQ(stream->GetPosition(), 10);
    EXPECT_EQ(item->GetPrototype(), nullptr);
    EXPECT_TRUE(capture->ContainsAtLevel("Stuff::SetPrototype failed. Unknown id: 12345", LogLevelWarning.value));
}

TEST_F(StuffTest, DurabilityWeightAndRequirementsFollowTheModifications)
{
    // An item without a prototype still has usable defaults, yet it fails its requirements even at
    // level 0.
    auto fresh = MakeCounted<Stuff>();
    EXPECT_EQ(fresh->count, 1);
    EXPECT_EQ(fresh->durability, 32000);
    EXPECT_FALSE(fresh->MeetsRequirements(nullptr, 0, false));

    // Modification 1 multiplies the durability limit by ten, here 300 to 3000. Ammunition has a
    // limit of 0, which stays 0.
    EXPECT_EQ(Item(kRifleProto, StuffSet(1))->GetMaxDurability(), 3000);
    EXPECT_EQ(Item(kAmmoProto, StuffSet(1))->GetMaxDurability(), 0);
    // Modification 2 switches wear off altogether: taking 20 from a durability of 10 changes
    // nothing, and the item does not count as broken.
    IntrusivePtr<Stuff> ageless = Item(kRifleProto, StuffSet(0, 2));
    ageless->durability = 10;
    ageless->Wear(20);
    EXPECT_FALSE(ageless->Wears());
    EXPECT_EQ(ageless->durability, 10);
    EXPECT_FALSE(ageless->IsBroken());
    IntrusivePtr<Stuff> rifle = Item(kRifleProto);
    rifle->Wear(300);
    EXPECT_TRUE(rifle->IsBroken());

    // The item's own upgrade slots are empty here; GetInstalledUpgrade falls back on the part
    // built into the prototype.
    IntrusivePtr<Stuff> lightened = Item(kSecondRifleProto, StuffSet(7));
    EXPECT_EQ(lightened->GetInstalledUpgrade(1), 50111) << "the part fixed into the prototype";
    EXPECT_EQ(Item(kSecondRifleProto)->GetWeight(), 9);
    EXPECT_EQ(lightened->GetWeight(), 5);
    // Modification 8 brings the total to 0 even with two parts installed, so their weight must not
    // be added afterwards.
    IntrusivePtr<Stuff> weightless = Item(kRifleProto, StuffSet(8));
    weightless->upgrades = { 50131, 0, 59010, 0, 0 };
    EXPECT_EQ(weightless->GetWeight(), 0);

    // The rifle starts from skill 10. Modifications 20 and 21 together take away 15, and the
    // result is not held at 0, so callers have to cope with negative requirements. Modification 23
    // gives -1 by itself.
    EXPECT_EQ(Item(kRifleProto, StuffSet(20, 21))->GetRequiredSkill(), -5);
    EXPECT_EQ(Item(kRifleProto, StuffSet(23))->GetRequiredSkill(), -1);
    EXPECT_EQ(Item(kSecondRifleProto, StuffSet(53))->GetRequiredLevel(), 0);
    EXPECT_EQ(Item(kSecondRifleProto, StuffSet(20))->GetRequiredLevel(), 3);
    EXPECT_EQ(Item(kStuffSilencerKitProto)->GetRequiredSkill(), 0) << "the installed part's skill";

    StatBonus bonus;
    // One point short of the rifle's 10, so the plain rifle is refused and a single lowering
    // modification is enough to pass.
    bonus.skills[4] = 9;
    EXPECT_FALSE(Item(kRifleProto)->MeetsRequirements(&bonus, 1, false));
    EXPECT_TRUE(Item(kRifleProto, StuffSet(20))->MeetsRequirements(&bonus, 1, false));
    // A null bonus is allowed and contributes no skill, so the second rifle is refused until its
    // modifications lower the demand.
    EXPECT_FALSE(Item(kSecondRifleProto)->MeetsRequirements(nullptr, 4, false));
    EXPECT_TRUE(Item(kSecondRifleProto, StuffSet(20, 21))->MeetsRequirements(nullptr, 0, false));
    EXPECT_TRUE(Item(kStuffSniperProto, StuffSet(23))->IsUsableAtLevel(0));
    EXPECT_FALSE(Item(kStuffSniperProto)->IsUsableAtLevel(14));
    EXPECT_TRUE(Item(kStuffSniperProto)->IsUsableAtLevel(15));
    // An upgrade asks the weapon it is made for. The kit's own installed part needs skill 0, but
    // the rifle's skill of 10 puts the limit at level 5.
    EXPECT_TRUE(Item(kStuffSilencerKitProto)->IsUsableAtLevel(5));
    EXPECT_FALSE(Item(kStuffSilencerKitProto)->IsUsableAtLevel(4)) << "the rifle it fits needs skill 10";

    // The same bonus goes into all three calls. Modification 16 takes one more point off the trap,
    // from 2 to 1.
    bonus.features[9] = -1;
    EXPECT_EQ(Item(kStuffMineTrapProto)->GetApCost(&bonus), 2);
    EXPECT_EQ(Item(kStuffMineTrapProto, StuffSet(16))->GetApCost(&bonus), 1);
    EXPECT_EQ(Item(kRifleProto, StuffSet(16))->GetApCost(&bonus), 3);
    EXPECT_TRUE(Item(kRifleProto, StuffSet(17))->IsPersonal());
    EXPECT_TRUE(Item(kTicketProto)->IsPersonal());
}

TEST_F(StuffTest, UpgradesFitTheirWeaponWhereNoPartBlocksThem)
{
    IntrusivePtr<Stuff> rifle = Item(kRifleProto);
    EXPECT_TRUE(rifle->CanInstallUpgrade(Item(kStuffSilencerKitProto)));
    EXPECT_FALSE(Item(kSecondRifleProto)->CanInstallUpgrade(Item(kStuffSilencerKitProto))) << "made for another rifle";
    EXPECT_FALSE(rifle->CanInstallUpgrade(Item(kVestProto)));
    EXPECT_FALSE(rifle->CanInstallUpgrade(nullptr));

    // Slot 0 belongs to the silencer. Filling it refuses a second silencer and also the sword,
    // although the sword's own slot 3 is still free.
    rifle->upgrades[0] = 50131;
    EXPECT_FALSE(rifle->CanInstallUpgrade(Item(kStuffSilencerKitProto)));
    EXPECT_FALSE(rifle->CanInstallUpgrade(Item(kStuffBayonetKitProto))) << "a sword needs the silencer slot free";
    rifle->upgrades[0] = 0;
    // The blocking works from the sword's side too: it keeps the launcher out, while the kit with
    // id 50011 still fits.
    rifle->upgrades[3] = 58910;
    EXPECT_FALSE(rifle->CanInstallUpgrade(Item(kStuffLauncherKitProto))) << "a sword blocks the launcher";
    EXPECT_TRUE(rifle->CanInstallUpgrade(Item(50011)));

    // A part of a slot the item does not have fits nowhere.
    auto& part = const_cast<StuffUpgradeProto&>(
        static_cast<const StuffUpgradeProto&>(*Item(kStuffSilencerKitProto)->GetPrototype()));
    // The prototype is shared by all items of this id, which is how the new kit made in the loop
    // sees the changed slot. The value is saved so that it can be restored.
    const int32_t type = part.type;
    // These are the two values just outside the valid range of 0 to kUpgradeSlots - 1. The rifle
    // is new and has its slots free, so only the slot number can cause the refusal.
    for (int32_t slot : { -1, static_cast<int32_t>(Stuff::kUpgradeSlots) }) {
        part.type = slot;
        EXPECT_FALSE(Item(kRifleProto)->CanInstallUpgrade(Item(kStuffSilencerKitProto))) << slot;
    }
    // The loop uses EXPECT rather than ASSERT, so a failed check does not skip this restoring
    // step.
    part.type = type;
}

TEST_F(StuffTest, ArmourValuesFollowTheModifications)
{
    IntrusivePtr<Stuff> armour = Item(kStuffHeavyArmorProto, StuffSet(30, 28, 29));
    EXPECT_FLOAT_EQ(armour->GetMinDamageResistance(), 3.0f);
    // The modifications multiply one another instead of adding up: 6 x 1.5 x 1.5 x 2 = 27.
    EXPECT_FLOAT_EQ(armour->GetMaxDamageResistance(), 6.0f * 1.5f * 1.5f * 2.0f);
    DamageValues values {};
    Item(kStuffHeavyArmorProto, StuffSet(31, 32, 36))->GetArmorResistances(values);
    const DamageValues expected { 0.1f, 0.0f, 0.2f, 0.15f, 0.7f, 1.0f, 0.2f };
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_FLOAT_EQ(values[i], expected[i]) << i;
    Item(kStuffHeavyArmorProto, StuffSet(40, 41, 38))->GetArmorResistances(values);
    EXPECT_FLOAT_EQ(values[2], 0.9f);
    EXPECT_FLOAT_EQ(values[3], 0.65f);
}

TEST_F(StuffTest, NamesAndColoursShowTheModificationLevel)
{
    struct Case {
        ModificationSet set;
        uint32_t color;
    };
    // The colour follows the level of the set, not the number of ids: 4, 6, 13 and 4, 6, 12 both
    // hold three but differ. Ids with no known modification, 200 and 201, count for nothing and
    // give the colour of a plain item.
    const Case cases[] = {
        { StuffSet(0), 0xFF999999 },
        { StuffSet(4), 0xFF3366FF },
        { StuffSet(4, 6), 0xFF00FFFF },
        { StuffSet(4, 6, 13), 0xFFFF9900 },
        { StuffSet(4, 6, 12), 0xFFFFFF00 },
        { StuffSet(4, 17, 12), 0xFFFFFFFF },
        { StuffSet(200, 201), 0xFF999999 },
    };
    for (const Case& test : cases)
        EXPECT_EQ(Item(kRifleProto, test.set)->GetNameColor(), test.color) << test.set.GetLevel();
    // A special prototype has a colour of its own, which wins even over the set that makes a rifle
    // white.
    EXPECT_EQ(Item(kStuffTrophyProto, StuffSet(4, 17, 12))->GetNameColor(), 0xFFFF00FF);
    EXPECT_EQ(Item(kTicketProto)->GetNameColor(), 0xFF00FF00);

    EXPECT_EQ(Item(kRifleProto)->GetDisplayName(false), "Assault rifle");
    // The empty middle place is skipped without leaving a second space. With the argument true,
    // the next case breaks the line before the base name.
    EXPECT_EQ(Item(kRifleProto, StuffSet(3, 0, 1))->GetDisplayName(false), "Accurate Durable Assault rifle");
    EXPECT_EQ(
        Item(kRifleProto, StuffSet(37, 39, 42))->GetDisplayName(true), "Unrestrained Unstoppable Fated \nAssault rifle");
    // The ticket's name leaves out the modification it carries.
    EXPECT_EQ(Item(kTicketProto, StuffSet(3))->GetDisplayName(true), "Market ticket");
    // The parts are colour, three modification places, suffix and name. Id 0 and the unknown id 99
    // both leave their place blank, so the number of separators is constant. The colour is written
    // as a signed number: 0xFF3366FF becomes -13408513. The vest below has no modifications and so
    // no suffix either.
    EXPECT_EQ(Item(kRifleProto, StuffSet(3, 0, 99))->GetMessageName(),
        "|-13408513|$stuff.modification_accurate|||$stuff.modification_suffix|$stuff.assault1");
    EXPECT_EQ(Item(kVestProto)->GetMessageName(), "|-6710887|||||$stuff.vest");

    EXPECT_EQ(Stuff::GetIconMarkup(Item(kRifleProto)), "#{s_assaultrifle}");
    EXPECT_EQ(Stuff::GetIconMarkup(Item(50131)), "");
    EXPECT_EQ(Stuff::GetIconMarkup(Item(kLetterProto)), "#{s_bodypart}");
    // The method is static and takes the item as an argument, so a null item can simply give an
    // empty string.
    EXPECT_EQ(Stuff::GetIconMarkup(nullptr), "");
}

TEST_F(StuffTest, GambleTermsFollowTheRulesPreset)
{
    struct Case {
        ModificationSet set;
        int32_t cost;
        float up;
        float same;
        float down;
    };
    // The three chances add up to 1 in each row. Modification 1 alone costs the same as no
    // modification, whereas 4 doubles the price. The strongest set here has no chance left to go
    // up.
    const Case cases[] = {
        { StuffSet(0), 40, 0.2f, 0.8f, 0.0f },
        { StuffSet(4), 80, 0.2f, 0.7f, 0.1f },
        { StuffSet(1), 40, 0.2f, 0.8f, 0.0f },
        { StuffSet(4, 17, 12), 200, 0.0f, 0.8f, 0.2f },
    };
    for (const Case& test : cases) {
        IntrusivePtr<Stuff> minigun = Item(kMinigunProto, test.set);
        // The expected costs hold for item level 10, so a change in the data stops the test here
        // instead of showing up as wrong prices.
        ASSERT_EQ(minigun->GetPrototype()->GetItemLevel(), 10);
        int32_t cost = 0;
        float up = 0;
        float same = 0;
        float down = 0;
        minigun->GetGambleTerms(cost, up, same, down);
        EXPECT_EQ(cost, test.cost) << test.set.GetLevel();
        EXPECT_FLOAT_EQ(up, test.up) << test.set.GetLevel();
        EXPECT_FLOAT_EQ(same, test.same) << test.set.GetLevel();
        EXPECT_FLOAT_EQ(down, test.down) << test.set.GetLevel();
    }
}

TEST_F(StuffTest, CompareTellsWhichSideHoldsMoreParts)
{
    struct Case {
        std::array<uint16_t, 5> mine;
        std::array<uint16_t, 5> theirs;
        Stuff::ECompare expected;
    };
    // More or fewer parts is reported only when one side has everything the other has. If each
    // holds a part the other lacks, or the same slot holds different ids, the answer is other
    // parts.
    const Case cases[] = {
        { { 1, 0, 0, 0, 0 }, { 1, 0, 0, 0, 0 }, Stuff::kCompareIdentical },
        { { 1, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 }, Stuff::kCompareMoreParts },
        { { 0, 0, 0, 0, 0 }, { 0, 0, 5, 0, 0 }, Stuff::kCompareFewerParts },
        { { 1, 0, 0, 0, 0 }, { 0, 0, 5, 0, 0 }, Stuff::kCompareOtherParts },
        { { 1, 0, 0, 0, 0 }, { 2, 0, 0, 0, 0 }, Stuff::kCompareOtherParts },
    };
    for (const Case& test : cases) {
        IntrusivePtr<Stuff> a = Item(kRifleProto);
        IntrusivePtr<Stuff> b = Item(kRifleProto);
        a->upgrades = test.mine;
        b->upgrades = test.theirs;
        EXPECT_EQ(a->Compare(b), test.expected);
    }
    // A difference in modifications is not graded like one in parts; even the same ids in another
    // order count as different, and so does a null item.
    IntrusivePtr<Stuff> a = Item(kRifleProto, StuffSet(5, 6));
    EXPECT_EQ(a->Compare(Item(kRifleProto, StuffSet(6, 5))), Stuff::kCompareDifferent);
    EXPECT_EQ(a->Compare(nullptr), Stuff::kCompareDifferent);
}

TEST_F(StuffTest, ShotRecordsAreThirtyFourBytes)
{
    // Each byte holds its offset plus one, so an expected value shows where it was read. The
    // itemId ends in 0x1B = 27 and therefore starts at offset 26, low byte first.
    Bytes bytes(34);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i + 1);
    IntrusivePtr<MemoryFile> stream = Stream(bytes);
    stream->Seek(0, BaseFile::kSeekBegin);
    ShotRecord record;
    ReadShotRecord(*stream, record);
    EXPECT_FALSE(stream->HasOverrun());
    // Together with the missing overrun this proves that the record takes exactly 8 + 4 x 2 + 2 +
    // 3 + 2 + 1 + 2 + 8 = 34 bytes.
    EXPECT_EQ(stream->GetPosition(), 34);
    EXPECT_EQ(record.unitId, 0x0807060504030201);
    EXPECT_EQ(record.from.x, 0x0A09);
    EXPECT_EQ(record.to.y, 0x100F);
    EXPECT_EQ(record.weaponProtoId, 0x1211);
    EXPECT_EQ(record.weaponModifications.ids, (std::array<uint8_t, 3> { 0x13, 0x14, 0x15 }));
    EXPECT_EQ(record.flags, 0x1716);
    EXPECT_EQ(record.extra, 0x18);
    EXPECT_EQ(record.value, 0x1A19);
    EXPECT_EQ(record.itemId, 0x2221201F1E1D1C1B);
}

TEST_F(StuffTest, IconsAreBuiltHeadlessWithTheirOverlays)
{
    EXPECT_EQ(MakeCounted<Stuff>()->CreateIconNode(nullptr, 0, 0), nullptr);

    IntrusivePtr<Stuff> ammo = MakeItem(7, kAmmoProto);
    IntrusivePtr<SceneNode> plain = ammo->CreateIconNode(nullptr, 0, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetChildren()->Size(), 1u);
    // The id matches the ammunition made above, so the highlight flag has an item to act on. The
    // list belongs to the shared controller, not to the item.
    BattleController::Instance()->hotItemIds = { 7 };
    IntrusivePtr<SceneNode> counted = ammo->CreateIconNode(nullptr, 0, Stuff::kIconCount | Stuff::kIconHighlight);
    ASSERT_NE(counted, nullptr);
    EXPECT_GE(counted->GetChildren()->Size(), 2u) << "picture and count label";

    IntrusivePtr<Stuff> rifle = Item(kRifleProto);
    // Two of the five slots are filled, which accounts for the two children expected under the
    // picture. The parts hang below the picture, whereas a count label would be its sibling.
    rifle->upgrades = { 50131, 0, 0, 0, 50151 };
    IntrusivePtr<SceneNode> ghost = rifle->CreateIconNode(nullptr, 0, Stuff::kIconGhost | Stuff::kIconCount);
    ASSERT_NE(ghost, nullptr);
    ASSERT_EQ(ghost->GetChildren()->Size(), 1u) << "no count on a ghost";
    auto picture = static_cast<SceneNode*>(ghost->GetChildren()->Nodes().front().Get());
    EXPECT_EQ(picture->GetChildren()->Size(), 2u) << "the two installed parts";
    // The ghost is black with an alpha of 0x55, a third of full opacity.
    EXPECT_EQ(picture->ColorAt(0.5f, 0.5f), 0x55000000u);
}

// The overlays of an unusable item, a modified one and an upgrade part come from the data tree.
TEST_F(StuffTest, OverlaysOfUnusableModifiedAndUpgradeItemsAreDrawn)
{
    IntrusivePtr<LogCapture> log = LogCapture::AttachToMainLog();
    // Counts what is drawn on the picture, the icon's first child. EXPECT is needed because ASSERT
    // cannot be used in a function that returns a value, and both returns have type size_t so that
    // the lambda's result type can be deduced.
    auto pictureChildren = [](const IntrusivePtr<SceneNode>& icon) {
        EXPECT_NE(icon, nullptr);
        if (!icon || !icon->GetChildren() || icon->GetChildren()->Nodes().empty())
            return size_t { 0 };
        auto picture = static_cast<SceneNode*>(icon->GetChildren()->Nodes().front().Get());
        return picture->GetChildren() ? picture->GetChildren()->Size() : size_t { 0 };
    };
    // All skills are zero here, which is not the same as passing null: with null the unusable mark
    // is left off.
    const StatBonus noSkills {};
    IntrusivePtr<Stuff> sniper = Item(kStuffSniperProto);
    // Without a positive requirement the zero skills would be enough, and the comparison below
    // would mean nothing.
    ASSERT_GT(sniper->GetRequiredSkill(), 0);
    // The counts are compared with those of the same item drawn plainly, so the test does not
    // depend on how many children a plain picture has.
    EXPECT_EQ(pictureChildren(sniper->CreateIconNode(&noSkills, 0, 0)),
        pictureChildren(sniper->CreateIconNode(nullptr, 0, 0)) + 1)
        << "unusable";
    EXPECT_EQ(pictureChildren(Item(kStuffSniperProto, StuffSet(1))->CreateIconNode(nullptr, 0, 0)),
        pictureChildren(sniper->CreateIconNode(nullptr, 0, 0)) + 1)
        << "modified";
    IntrusivePtr<Stuff> kit = Item(kStuffSilencerKitProto);
    // For an upgrade the count flag adds a badge inside the picture.
    EXPECT_EQ(pictureChildren(kit->CreateIconNode(nullptr, 0, Stuff::kIconCount)),
        pictureChildren(kit->CreateIconNode(nullptr, 0, 0)) + 1)
        << "upgrade badge";
    // Drawing all these overlays must not log a single warning.
    EXPECT_EQ(log->TextsFromLevel(LogLevelWarning.value), "");
}

TEST(Stuff, FaultsOfTheDataStayContained)
{
    Application::Instance();
    TempFolder folder;
    // Three kinds of awkward data are prepared: a durability that overflows 16 bits when
    // multiplied by ten, two upgrades that each name the other as their target, and a special
    // value with no colour of its own.
    folder.WriteFile("data/prototype/-stuff/10000-10950-armor.xml",
        "<group><stuff><id>10001</id><attrition>5000</attrition></stuff></group>");
    folder.WriteFile("data/prototype/-stuff/50010-58450-upgrade.xml",
        "<group><stuff><id>50010</id><forprotoid>50011</forprotoid><level>5</level></stuff>"
        "<stuff><id>50011</id><forprotoid>50010</forprotoid><level>2</level></stuff></group>");
    folder.WriteFile("data/prototype/-stuff/00100-00300-specialitem.xml",
        "<group><stuff><id>100</id><special>3</special></stuff></group>");
    // The data is addressed relative to the working directory, so the files are written and the
    // directory changed before the first prototype is set.
    std::filesystem::current_path(folder.Path());
    SceneGraphStoringIn(folder);

    Stuff armour;
    armour.SetPrototype(10001);
    // Ten times 5000 is 50000, which would become -15536 if it were cut to 16 bits and make the
    // armour useless.
    armour.modifications.ids = { 1, 0, 0 };
    EXPECT_EQ(armour.GetMaxDurability(), 32767) << "ten times 5000 is capped, not wrapped";
    EXPECT_TRUE(armour.Wears());

    Stuff upgrade;
    upgrade.SetPrototype(50010);
    // The stricter of the two levels, 5 and 2, decides. Following the links without a stop would
    // never end.
    EXPECT_TRUE(upgrade.IsUsableAtLevel(5)) << "mutual upgrades ask each other once";
    EXPECT_FALSE(upgrade.IsUsableAtLevel(4));

    Stuff special;
    special.SetPrototype(100);
    special.modifications.ids = { 4, 0, 0 };
    EXPECT_EQ(special.GetNameColor(), 0xFF3366FFu) << "a special value past the table takes its level's colour";
}

}
