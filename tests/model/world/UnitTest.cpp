/*
 * Checks unit data as bytes and what is worked out from it: unit records, face sets and starting
 * teams first, then directions, face elements, outfits and the hint text. The face and team tests
 * build their expected bytes with Append and FaceBytes, apart from the code under test, and
 * records are read from streams wound back to the start. The later fixtures set up a data tree in
 * a temporary folder, because face elements, items and perks are looked up there by id.
 */
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "core/util/file/StreamOperators.h"
#include "model/world/GameContainer.h"
#include "model/world/StartingTeam.h"
#include "model/world/Unit.h"
#include "rules/UnitFaceRepository.h"
#include "support/DataItems.h"
#include "support/LobbyWire.h"
#include "support/SceneGraphFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

constexpr int64_t kDay = UnitFaceSet::kTicksPerDay;

// Little-endian bytes of a value, as the server writes it.
template<class T>
void Append(Bytes& bytes, T value)
{
    // Widening to 64 bits first keeps the shift well defined for integers of up to eight bytes,
    // negative values included. 0x0103 as a uint16_t gives 03, then 01.
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

// Gives each slot its own value in each of the three arrays, so a swapped slot or array shows up.
// The expiries are negative and wider than 32 bits, so a value cut short on the way would show
// too.
UnitFaceSet NumberedFace()
{
    UnitFaceSet face;
    for (size_t slot = 0; slot < UnitFaceSet::kPlaces; ++slot) {
        face.baseIds[slot] = static_cast<uint16_t>(0x0100 + slot);
        face.overrideIds[slot] = static_cast<uint16_t>(0x0200 + slot);
        face.expiries[slot] = -0x0300000000LL - static_cast<int64_t>(slot);
    }
    return face;
}

// The layout is three whole arrays one after another, bases, overrides, expiries, not one group
// per slot: 2 + 2 + 8 bytes per place in all.
Bytes FaceBytes(const UnitFaceSet& face)
{
    Bytes bytes;
    for (uint16_t id : face.baseIds)
        Append(bytes, id);
    for (uint16_t id : face.overrideIds)
        Append(bytes, id);
    for (int64_t expiry : face.expiries)
        Append(bytes, expiry);
    return bytes;
}

IntrusivePtr<MemoryFile> UnitRewound(const Bytes& bytes)
{
    IntrusivePtr<MemoryFile> stream = Stream(bytes);
    stream->Seek(0, BaseFile::kSeekBegin);
    return stream;
}

class UnitRecord : public testing::Test {
protected:
    // The flag is static, so it holds for all files at once. With it a string's length takes two
    // bytes, as in 1, 0, 'A' for the name "A".
    UnitRecord() { BaseFile::ShortStringLengths = true; }
};

TEST_F(UnitRecord, ReadsTheRecordAndEndsAfterTheNoStatsByte)
{
    Unit sent(0x0102030405060708LL, -9);
    sent.name = "Rook";
    sent.equipSlots = { 11, 12, 13 };
    sent.face = NumberedFace();
    // Reading can drop an override in slot 8, so it is emptied here for the face to come back
    // unchanged.
    sent.face.overrideIds[8] = 0;
    sent.face.expiries[8] = 0;
    sent.stats->skills[2] = 7;
    // The first record has no stats and the second has them, so a read that takes one byte too
    // many or too few in the first spoils the second.
    Bytes bytes = Concat({ UnitWire(sent, false), UnitWire(sent, true) });

    IntrusivePtr<MemoryFile> stream = UnitRewound(bytes);
    Unit first(0, 0);
    first.stats->skills[0] = 4;
    ASSERT_TRUE(first.Read(*stream));
    EXPECT_EQ(first.ownerId, 0x0102030405060708LL);
    EXPECT_EQ(first.unitId, -9);
    EXPECT_EQ(first.name, "Rook");
    EXPECT_EQ(first.equipSlots, (Unit::EquipSlots { 11, 12, 13 }));
    EXPECT_EQ(FaceBytes(first.face), FaceBytes(sent.face));
    EXPECT_EQ(first.stats->skills[0], 4) << "without stats the manager keeps what it held";
    EXPECT_EQ(stream->GetPosition(), static_cast<int32_t>(UnitWire(sent, false).size()));

    Unit second(0, 0);
    ASSERT_TRUE(second.Read(*stream)) << "the next record starts right after the byte";
    EXPECT_EQ(second.stats->skills[2], 7);
    EXPECT_EQ(stream->GetPosition(), static_cast<int32_t>(bytes.size()));
}

TEST_F(UnitRecord, CutRecordsFailWithoutHarm)
{
    Unit sent(1, 2);
    sent.name = "Cut";
    Bytes whole = UnitWire(sent, true);
    // The cuts run from nothing at all to one byte short, so Read meets the end of the data at
    // different depths and has to return false each time.
    for (size_t length : { size_t { 0 }, size_t { 7 }, size_t { 20 }, size_t { 60 }, size_t { 200 },
             whole.size() - 1 }) {
        Unit unit(0, 0);
        EXPECT_FALSE(unit.Read(*UnitRewound(Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length)))))
            << length;
    }
    UnitFaceSet face;
    EXPECT_FALSE(face.Read(*UnitRewound(Bytes(UnitFaceSet::kRecordSize - 1, 0))));
}

TEST_F(UnitRecord, FaceSetsWriteTheirSlotsByteForByteAndDropSlotEightOverrides)
{
    UnitFaceSet face = NumberedFace();
    IntrusivePtr<MemoryFile> written = MakeCounted<MemoryFile>();
    face.Write(*written);
    Bytes bytes = Content(written);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(UnitFaceSet::kRecordSize));
    EXPECT_EQ(bytes, FaceBytes(face));

    struct Case {
        size_t slot;
        uint16_t id;
        bool kept;
    };
    // In slot 8 the ids 1350 and 1400 are dropped together with their expiry, while 1401 stays,
    // and so does 1400 in slot 7. The base is left alone. Reading and Assign must both apply this.
    const Case cases[] = { { 8, 1400, false }, { 8, 1350, false }, { 8, 1401, true }, { 7, 1400, true } };
    for (const Case& test : cases) {
        UnitFaceSet sent = NumberedFace();
        sent.overrideIds[test.slot] = test.id;
        UnitFaceSet read(*UnitRewound(FaceBytes(sent)));
        UnitFaceSet copy;
        copy.Assign(sent);
        for (const UnitFaceSet* result : { &read, &copy }) {
            EXPECT_EQ(result->baseIds[test.slot], sent.baseIds[test.slot]);
            EXPECT_EQ(result->overrideIds[test.slot], test.kept ? test.id : 0) << test.slot << " " << test.id;
            EXPECT_EQ(result->expiries[test.slot], test.kept ? sent.expiries[test.slot] : 0);
        }
    }
    face.Clear();
    EXPECT_EQ(face.baseIds[3], 0x0103);
    EXPECT_EQ(face.overrideIds, (std::array<uint16_t, UnitFaceSet::kPlaces> {}));
    EXPECT_TRUE(face.Contains(0x0103));
    // Zero marks an empty place, so it is not contained even though the cleared overrides are all
    // zero.
    EXPECT_FALSE(face.Contains(0));
}

TEST_F(UnitRecord, StartingTeamsWriteNameThenFacePerUnit)
{
    StartingTeam team;
    team.names = { "A", "", "Bc" };
    team.faces[1] = NumberedFace();
    IntrusivePtr<MemoryFile> written = MakeCounted<MemoryFile>();
    team.Write(*written);
    // A name is a two-byte length and its characters, with no count of units in front; the empty
    // second name is just 0, 0.
    Bytes expected = { 1, 0, 'A' };
    Bytes empty = FaceBytes(UnitFaceSet {});
    expected.insert(expected.end(), empty.begin(), empty.end());
    expected.insert(expected.end(), { 0, 0 });
    Bytes numbered = FaceBytes(NumberedFace());
    expected.insert(expected.end(), numbered.begin(), numbered.end());
    expected.insert(expected.end(), { 2, 0, 'B', 'c' });
    expected.insert(expected.end(), empty.begin(), empty.end());
    EXPECT_EQ(Content(written), expected);
    EXPECT_FALSE(team.FixDefaults(3, true));
}

TEST(Directions, RoundTheAngleToTheNearestOfEight)
{
    struct Case {
        float degrees;
        int32_t direction;
    };
    // One direction spans 45 degrees, centred on its angle. 22 is below the 22.5 border and gives
    // 0, 23 gives 1, and 338 / 45 is 7.51, which rounds to 8 and wraps to 0.
    const Case cases[] = { { 0, 0 }, { 22, 0 }, { 23, 1 }, { 90, 2 }, { 338, 0 }, { 300, 7 } };
    for (const Case& test : cases) {
        float radians = test.degrees * std::numbers::pi_v<float> / 180.0f;
        // GetAngle measures from (-1, 0).
        Vector2 vector(-std::cos(radians), -std::sin(radians));
        EXPECT_EQ(VectorToDirection(vector), test.direction) << test.degrees;
    }
    EXPECT_EQ(VectorToDirection(Vector2()), kNoDirection);
    EXPECT_EQ(CellOffsetToDirection(CellPoint(0, 0)), kNoDirection);
    EXPECT_EQ(CellOffsetToDirection(CellPoint(-1, 0)), VectorToDirection(Vector2(-1, 0)));
    EXPECT_TRUE(CellPoint(0, 0).IsZero());
    EXPECT_FALSE(CellPoint(0, -1).IsZero());
}

class UnitFaceData : public testing::Test {
protected:
    UnitFaceData()
    {
        Application::Instance();
        UseDataPrototypes(m_folder);
    }

    TempFolder m_folder;
};

TEST_F(UnitFaceData, ElementsGoToTheirSlotsAndRemoversShowTheBase)
{
    UnitFaceSet face;
    EXPECT_FALSE(face.SetElement(0, 5));
    EXPECT_FALSE(face.SetElement(999, 5));
    // The slot comes from the element's data, not from the caller. A permanent element replaces
    // the base; 301 below becomes an override with the given expiry.
    ASSERT_TRUE(face.SetElement(101, 5));
    EXPECT_EQ(face.baseIds[1], 101) << "permanent: the base";
    ASSERT_TRUE(face.SetElement(301, 77));
    EXPECT_EQ(face.overrideIds[3], 301);
    EXPECT_EQ(face.expiries[3], 77);
    EXPECT_EQ(face.GetElement(3), 301);
    face.baseIds[4] = 104;
    ASSERT_TRUE(face.SetElement(400, 9));
    EXPECT_EQ(face.GetElement(4), 104) << "a remover shows the base";
    // Set directly, as SetElement would refuse 999.
    face.overrideIds[5] = 999;
    face.baseIds[5] = 105;
    EXPECT_EQ(face.GetElement(5), 105) << "an unknown override shows the base";
}

TEST_F(UnitFaceData, DefaultsReplaceBasesOutsideTheGendersDefaults)
{
    UnitFaceSet face;
    EXPECT_TRUE(face.FixDefaults(true));
    for (size_t slot = 0; slot < UnitFaceSet::kPlaces; ++slot)
        EXPECT_EQ(face.baseIds[slot], 100 + slot);
    EXPECT_FALSE(face.FixDefaults(true)) << "nothing left to replace";
    // The male bases are not among the female defaults, so the change of gender replaces them and
    // reports true.
    EXPECT_TRUE(face.FixDefaults(false));
    EXPECT_EQ(face.baseIds[0], 200);
}

TEST_F(UnitFaceData, OutfitTextListsRunningOverridesWithTheirDaysLeft)
{
    const int64_t now = 1000 * kDay;
    UnitFaceSet face;
    EXPECT_EQ(face.GetOutfitInfoText(now), "");
    // Only the first two get a line. The 5 ticks over three days are rounded away; the 9000-day
    // override, the one ending exactly now and the remover 400 are left out.
    face.overrideIds = { 300, 301, 302, 300, 400 };
    face.expiries = { now + 3 * kDay + 5, now + 30 * kDay, now + 9000 * kDay, now, now + kDay };
    EXPECT_EQ(face.GetOutfitInfoText(now),
        "#{!0xFFFFFFFF}Outfit:#{!}\nRed hat #{!0xFFFF0000}3 days#{!}\nGreen hat #{!0xFFFFFF00}30 days#{!}");
}

TEST_F(UnitFaceData, OutfitsTakeTheWornItemsAndPreviewsTheNewWeapon)
{
    auto inventory = MakeCounted<GameContainer>(1, 10);
    IntrusivePtr<Stuff> rifle = MakeItem(5, kRifleProto);
    rifle->upgrades[1] = 50010;
    rifle->modifications.ids = { 1, 2, 3 };
    inventory->AddStuff(rifle);
    inventory->AddStuff(MakeItem(6, kVestProto));
    inventory->AddStuff(MakeItem(7, kMedkitProto));

    OutfitInfo none = BuildOutfitInfo({ 6, 5, 7 }, nullptr);
    EXPECT_EQ(none.armorProtoId, 0);
    // Ids are sorted by what each item is, not by position: the vest comes first in the list, yet
    // the rifle becomes weapon 0.
    OutfitInfo outfit = BuildOutfitInfo({ 6, 5, 7 }, inventory);
    EXPECT_EQ(outfit.armorProtoId, kVestProto);
    EXPECT_EQ(outfit.weapons[0].protoId, kRifleProto);
    EXPECT_EQ(outfit.weapons[0].parts[1], rifle->GetInstalledUpgrade(1));
    EXPECT_EQ(outfit.weapons[0].modifications.ids, rifle->modifications.ids);
    EXPECT_EQ(outfit.weapons[1].protoId, 0) << "a medkit is no weapon";

    OutfitInfo preview = MakeOutfitInfo(kRifleProto, kVestProto);
    EXPECT_EQ(preview.weapons[0].protoId, kRifleProto);
    EXPECT_EQ(preview.armorProtoId, kVestProto);
    EXPECT_EQ(MakeOutfitInfo(kVestProto, 0).weapons[0].protoId, 0);
    EXPECT_FALSE(CanEquipInSlot(IntrusivePtr<Stuff>(), 0));
}

// Eight perks of their own names, each with an icon.
constexpr const char* kPerks = "<group>"
    "<perc><id>1</id><name>a</name><icon>pa</icon></perc><perc><id>2</id><name>b</name><icon>pb</icon></perc>"
    "<perc><id>3</id><name>c</name><icon>pc</icon></perc><perc><id>4</id><name>d</name><icon>pd</icon></perc>"
    "<perc><id>5</id><name>e</name><icon>pe</icon></perc><perc><id>6</id><name>f</name><icon>pf</icon></perc>"
    "<perc><id>7</id><name>g</name><icon>pg</icon></perc><perc><id>8</id><name>h</name><icon>ph</icon></perc>"
    "<perc><id>9</id><name>h</name><icon>ph</icon><required_perc>8</required_perc></perc>"
    "</group>";
constexpr const char* kTexts = "<hierarchy><Screen><Perc><Skills>S</Skills><Percs>P</Percs></Perc></Screen>"
    "<hint><unithintheader2>[%s]</unithintheader2></hint></hierarchy>";

class UnitHint : public testing::Test {
protected:
    void SetUp() override
    {
        Application::Instance();
        m_folder.WriteFile("data/prototype/perc/unit.xml", kPerks);
        m_folder.WriteFile("data/language/english.xml", kTexts);
        ConfigData& settings = *Config::Instance()->data;
        settings.language = "English";
        settings.languageDetected = true;
        std::filesystem::current_path(m_folder.Path());
        SceneGraphStoringIn(m_folder);
    }

    TempFolder m_folder;
};

TEST_F(UnitHint, PerksRunSixToALineWithoutBreakingBeforeASingleLastOne)
{
    Unit unit(1, 2);
    unit.name = "Ace";
    EXPECT_EQ(unit.BuildHint(1, true), "[Ace]");
    unit.stats->skills[1] = 3;
    for (int16_t id = 1; id <= 7; ++id)
        unit.stats->AddPerk(id);
    const std::string six = "#{pa_s} #{pb_s} #{pc_s} #{pd_s} #{pe_s} #{pf_s}";
    // A seventh perk stays on the line after the sixth, since a break would leave it alone on the
    // next.
    EXPECT_EQ(unit.BuildHint(1, false), "\n#[*0]S\n#{s_pistol}3  \n#[*0]P\n" + six + " #{pg_s} ");
    unit.stats->AddPerk(8);
    // Perk 9 requires 8, so it is added after it. Both are named h and share one entry marked x2.
    // That makes eight entries, and with two left after the sixth the line now breaks.
    unit.stats->AddPerk(9);
    EXPECT_EQ(unit.BuildHint(1, false), "\n#[*0]S\n#{s_pistol}3  \n#[*0]P\n" + six + "\n#{pg_s} #{ph_s}x2 ");
}

}
