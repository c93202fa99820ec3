/*
 * Checks how an item container is written to a stream, read back, looked up and validated. Most
 * tests fill a container, turn it into bytes with Written and read those into a second one,
 * sometimes after cutting or changing the bytes. The expected sizes and offsets follow from the
 * layout: a header of 12 bytes, then the items one after another, 14 bytes each plus what their
 * kind adds. The log capture shows the messages that go with a bad prototype or a repeated id.
 */
#include "battle/world/GameContainer.h"
#include "battle/world/Unit.h"
#include "core/app/Application.h"
#include "core/util/file/StreamOperators.h"
#include "support/DataItems.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

class ContainerTest : public testing::Test {
protected:
    ContainerTest()
    {
        Application::Instance();
        // Strings are stored with a length of two bytes under this setting, which the expected
        // size of the letter relies on: 14 + 2 + 9 for "from & to".
        BaseFile::ShortStringLengths = true;
        UseDataPrototypes(folder);
    }

    IntrusivePtr<MemoryFile> Written(const GameContainer& container)
    {
        auto stream = MakeCounted<MemoryFile>();
        container.Write(*stream);
        // Writing leaves the position at the end, so without this step a reader would find
        // nothing.
        stream->Seek(0, BaseFile::kSeekBegin);
        return stream;
    }

    TempFolder folder;
    IntrusivePtr<LogCapture> capture { LogCapture::AttachToMainLog() };
};

TEST_F(ContainerTest, EveryKindPartSurvivesAWriteAndARead)
{
    // A negative owner and a capacity other than the copy's 0 show that both header fields come
    // from the stream.
    GameContainer source(-2, 40);
    IntrusivePtr<Stuff> rifle = MakeItem(1, kRifleProto);
    rifle->upgrades = { 1, 2, 3, 4, 5 };
    rifle->modifications.ids = { 7, 8, 9 };
    rifle->durability = 120;
    IntrusivePtr<Stuff> vest = MakeItem(2, kVestProto);
    vest->modifications.ids = { 3, 0, 0 };
    IntrusivePtr<Stuff> ammo = MakeItem(3, kAmmoProto);
    ammo->count = 17;
    IntrusivePtr<Stuff> letter = MakeItem(4, kLetterProto);
    letter->text = "from & to";
    // The order of adding is the order in the stream, and the copy is compared index by index.
    for (const IntrusivePtr<Stuff>& item : { rifle, vest, ammo, letter })
        source.AddStuff(item);

    IntrusivePtr<MemoryFile> stream = Written(source);
    // Header 12, rifle 14 + 10 + 3, vest 14 + 3, ammunition 14, letter 14 + 2 + 9.
    EXPECT_EQ(stream->GetSize(), 12 + 27 + 17 + 14 + 25);
    GameContainer copy(0, 0);
    ASSERT_TRUE(copy.Read(*stream));
    EXPECT_EQ(copy.ownerId, -2);
    EXPECT_EQ(copy.capacity, 40);
    ASSERT_EQ(copy.GetCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        const Stuff& a = *source.GetAt(i);
        const Stuff& b = *copy.GetAt(i);
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.protoId, b.protoId);
        EXPECT_EQ(a.count, b.count);
        EXPECT_EQ(a.durability, b.durability);
        EXPECT_EQ(a.upgrades, b.upgrades);
        EXPECT_TRUE(a.modifications.Equals(b.modifications));
        EXPECT_EQ(a.text, b.text);
    }
}

TEST_F(ContainerTest, ReadNormalizesCountAndDurability)
{
    struct Case {
        uint16_t proto;
        int16_t count;
        int16_t durability;
        int16_t expectedCount;
        int16_t expectedDurability;
    };
    // Counts are brought into the range from 1 to the stack size, so ammunition goes from 50 to 30
    // and from 0 to 1, and a rifle from 5 to 1. A rifle's durability of 0, below 0 or above 300
    // becomes 300, while 299 is valid and stays.
    const Case cases[] = {
        { kAmmoProto, 50, 0, 30, 0 },
        { kAmmoProto, 0, 0, 1, 0 },
        { kRifleProto, 5, 0, 1, 300 },
        { kRifleProto, 1, -4, 1, 300 },
        { kRifleProto, 1, 301, 1, 300 },
        { kRifleProto, 1, 299, 1, 299 },
    };
    for (const Case& test : cases) {
        auto stream = MakeCounted<MemoryFile>();
        *stream << int64_t { 1 } << uint16_t { 10 } << uint16_t { 1 } << int64_t { 9 } << test.proto << test.count
                << test.durability;
        // A weapon's record goes on after the common 14 bytes with five upgrades of two bytes and
        // three modifications of one. The length 13 is passed explicitly because the zero bytes
        // would end a C string at once.
        if (test.proto == kRifleProto)
            stream->Write("\0\0\0\0\0\0\0\0\0\0\0\0\0", 13);
        stream->Seek(0, BaseFile::kSeekBegin);
        GameContainer container(0, 0);
        ASSERT_TRUE(container.Read(*stream));
        EXPECT_EQ(container.GetAt(0)->count, test.expectedCount) << test.proto << " " << test.count;
        EXPECT_EQ(container.GetAt(0)->durability, test.expectedDurability) << test.durability;
    }
}

TEST_F(ContainerTest, CutStreamKeepsTheCompleteItems)
{
    GameContainer source(1, 10);
    source.AddStuff(MakeItem(1, kVestProto));
    source.AddStuff(MakeItem(2, kVestProto));
    IntrusivePtr<MemoryFile> whole = Written(source);
    // The cuts fall before the header, one byte short of its end, five bytes into the second vest
    // (12 + 17 + 5 = 34) and one byte before the end of the whole 46. The first vest is complete
    // in the last two, so it is kept even though the read reports failure.
    const int32_t cuts[] = { 0, 11, 12 + 17 + 5, whole->GetSize() - 1 };
    const int16_t kept[] = { 0, 0, 1, 1 };
    for (size_t i = 0; i < std::size(cuts); ++i) {
        auto stream = MakeCounted<MemoryFile>();
        stream->Write(whole->GetData(), cuts[i]);
        stream->Seek(0, BaseFile::kSeekBegin);
        GameContainer container(0, 0);
        EXPECT_FALSE(container.Read(*stream)) << cuts[i];
        EXPECT_EQ(container.GetCount(), kept[i]) << cuts[i];
    }
}

TEST_F(ContainerTest, UnknownPrototypeFailsTheRead)
{
    GameContainer source(1, 10);
    source.AddStuff(MakeItem(1, kVestProto));
    source.AddStuff(MakeItem(2, kAmmoProto));
    source.AddStuff(MakeItem(3, kAmmoProto));
    IntrusivePtr<MemoryFile> stream = Written(source);
    // The second item's prototype id becomes one that no file names.
    stream->GetData()[12 + 17 + 8] = 0x39;
    stream->GetData()[12 + 17 + 9] = 0x30;
    GameContainer container(0, 0);
    EXPECT_FALSE(container.Read(*stream));
    // Reading stops at the bad item: the vest before it stays, and the ammunition after it is not
    // reached.
    EXPECT_EQ(container.GetCount(), 1);
    EXPECT_TRUE(capture->Contains("Stuff::SetPrototype failed. Unknown id: 12345"));
}

TEST_F(ContainerTest, DuplicateIdsAreReported)
{
    GameContainer source(1, 10);
    source.AddStuff(MakeItem(8, kVestProto));
    source.AddStuff(MakeItem(8, kRifleProto));
    GameContainer copy(0, 0);
    // A repeated id does not fail the read. Both items are taken, and it is ValidContainer that
    // rejects the result, so a caller that needs unique ids has to ask it.
    EXPECT_TRUE(copy.Read(*Written(source)));
    EXPECT_FALSE(copy.ValidContainer());
    EXPECT_TRUE(capture->Contains("Dublicate ID: 8, proto: 50001"));
    EXPECT_TRUE(capture->Contains("ValidContainer: stuff dublicate found. ID: 8, proto: 10001"));
}

TEST_F(ContainerTest, LookupsAndRemoval)
{
    GameContainer container(1, 10);
    // An id of 0 means no item to FindById, so this vest counts as an entry but cannot be looked
    // up by its id.
    container.AddStuff(MakeItem(0, kVestProto));
    container.AddStuff(MakeItem(4, kAmmoProto));
    // Adding null is ignored and leaves no empty entry, hence the count of 2 below.
    container.AddStuff(nullptr);
    EXPECT_EQ(container.GetCount(), 2);
    EXPECT_EQ(container.FindById(0), nullptr);
    EXPECT_EQ(container.FindById(4)->protoId, kAmmoProto);
    EXPECT_EQ(container.GetAt(2), nullptr);
    EXPECT_EQ(container.GetAt(-1), nullptr);
    EXPECT_FALSE(container.RemoveStuff(5));
    EXPECT_TRUE(container.RemoveStuff(4));
    EXPECT_EQ(container.GetCount(), 1);
}

TEST_F(ContainerTest, SlotsTakeArmourAndWeaponsOnly)
{
    IntrusivePtr<Stuff> vest = MakeItem(1, kVestProto);
    IntrusivePtr<Stuff> rifle = MakeItem(2, kRifleProto);
    IntrusivePtr<Stuff> medkit = MakeItem(3, kMedkitProto);
    // Rows are the items and columns the slots: the vest fits slot 0, the rifle slots 1 and 2, and
    // the medkit none.
    const bool expected[3][3] = { { true, false, false }, { false, true, true }, { false, false, false } };
    const IntrusivePtr<Stuff> items[] = { vest, rifle, medkit };
    for (size_t i = 0; i < 3; ++i) {
        for (int32_t slot = 0; slot < 3; ++slot)
            EXPECT_EQ(CanEquipInSlot(*items[i], slot), expected[i][slot]) << i << " " << slot;
    }
}

}
