/*
 * Checks a container of items against real byte streams and direct calls. The fixture supplies
 * item prototypes and a log capture; the tests build containers with MakeItem, write them to a
 * memory file, and read them back whole, cut short or with altered bytes. Other tests call the
 * lookups, moves, sorting, stack merging and sums on containers built in place. Expected byte
 * offsets rest on a 12-byte header followed by item records whose length depends on the kind of
 * item.
 */
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "core/util/file/StreamOperators.h"
#include "model/world/GameContainer.h"
#include "model/world/Unit.h"
#include "support/DataItems.h"
#include "support/LogCapture.h"
#include "support/SceneGraphFolder.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

// Members are built before the constructor body runs, so the folder exists when the prototypes are
// put into it and the log is already captured. The string length setting is static: it decides how
// many bytes precede a letter's text, and the sizes expected below count two.
class ContainerTest : public testing::Test {
protected:
    ContainerTest()
    {
        Application::Instance();
        BaseFile::ShortStringLengths = true;
        UseDataPrototypes(folder);
    }

    // Rewinds after writing, because the position would otherwise stand behind the last byte and a
    // following Read would find nothing.
    IntrusivePtr<MemoryFile> Written(const GameContainer& container)
    {
        auto stream = MakeCounted<MemoryFile>();
        container.Write(*stream);
        stream->Seek(0, BaseFile::kSeekBegin);
        return stream;
    }

    TempFolder folder;
    IntrusivePtr<LogCapture> capture { LogCapture::AttachToMainLog() };
};

TEST_F(ContainerTest, EveryKindPartSurvivesAWriteAndARead)
{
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
    for (const IntrusivePtr<Stuff>& item : { rifle, vest, ammo, letter })
        source.AddStuff(item);

    IntrusivePtr<MemoryFile> stream = Written(source);
    // Header 12, rifle 14 + 10 + 3, vest 14 + 3, ammunition 14, letter 14 + 2 + 9.
    EXPECT_EQ(stream->GetSize(), 12 + 27 + 17 + 14 + 25);
    GameContainer copy(0, 0);
    ASSERT_TRUE(copy.Read(*stream));
    EXPECT_EQ(copy.ownerId, -2);
    EXPECT_EQ(copy.capacity, 40);
    // Has to stop the test on a mismatch, since GetAt returns null past the end and the loop
    // dereferences its result.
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
    // Counts are held between 1 and the prototype's limit: ammunition of 50 becomes 30 and 0
    // becomes 1, while a rifle's 5 becomes 1. A rifle's durability of 0, -4 or 301 turns into the
    // full 300, but 299 is kept. Ammunition keeps its durability of 0.
    const Case cases[] = {
        { kAmmoProto, 50, 0, 30, 0 },
        { kAmmoProto, 0, 0, 1, 0 },
        { kRifleProto, 5, 0, 1, 300 },
        { kRifleProto, 1, -4, 1, 300 },
        { kRifleProto, 1, 301, 1, 300 },
        { kRifleProto, 1, 299, 1, 299 },
    };
    for (const Case& test : cases) {
        // The record is laid out by hand: owner 1, capacity 10, one item, then item id 9 with its
        // prototype, count and durability. That makes the 12-byte header and the 14 bytes common
        // to every item.
        auto stream = MakeCounted<MemoryFile>();
        *stream << int64_t { 1 } << uint16_t { 10 } << uint16_t { 1 } << int64_t { 9 } << test.proto << test.count
                << test.durability;
        // A rifle's record goes on with five 2-byte upgrades and three 1-byte modification ids, 13
        // bytes in all. Without them the stream would end inside the item and Read would fail.
        if (test.proto == kRifleProto)
            stream->Write("\0\0\0\0\0\0\0\0\0\0\0\0\0", 13);
        stream->Seek(0, BaseFile::kSeekBegin);
        GameContainer container(0, 0);
        ASSERT_TRUE(container.Read(*stream));
        EXPECT_EQ(container.GetAt(0)->count, test.expectedCount) << test.proto << " " << test.count;
        EXPECT_EQ(container.GetAt(0)->durability, test.expectedDurability) << test.durability;
    }
}

TEST_F(ContainerTest, WrittenBytesReadBackEqualAndWriteTheSame)
{
    GameContainer source(7, 20);
    IntrusivePtr<Stuff> rifle = MakeItem(1, kRifleProto);
    rifle->upgrades = { 50131, 0, 0, 0, 0 };
    source.AddStuff(rifle);
    source.AddStuff(MakeItem(2, kVestProto));
    source.AddStuff(MakeItem(3, kLetterProto));
    IntrusivePtr<MemoryFile> bytes = Written(source);
    auto read = MakeCounted<GameContainer>(*bytes);
    // Equals takes a counted pointer, so the container on the stack is first copied into a counted
    // one.
    EXPECT_TRUE(read->Equals(IntrusivePtr<GameContainer>(MakeCounted<GameContainer>(source))));
    IntrusivePtr<MemoryFile> again = Written(*read);
    ASSERT_EQ(again->GetSize(), bytes->GetSize());
    EXPECT_EQ(std::memcmp(again->GetData(), bytes->GetData(), static_cast<size_t>(bytes->GetSize())), 0);

    // The copy holds items of its own.
    GameContainer copy(*read);
    EXPECT_NE(copy.GetAt(0).Get(), read->GetAt(0).Get());
    // Changes 50131 to 0 in the copy alone. If both containers shared the item, the change would
    // show in both and the next comparison would still find them equal.
    copy.GetAt(0)->upgrades[0] = 0;
    EXPECT_FALSE(read->Equals(IntrusivePtr<GameContainer>(MakeCounted<GameContainer>(copy))));
    EXPECT_FALSE(read->Equals(nullptr));
    read->RemoveStuff(3);
    EXPECT_FALSE(read->Equals(IntrusivePtr<GameContainer>(MakeCounted<GameContainer>(source))));
}

TEST_F(ContainerTest, CutStreamKeepsTheCompleteItems)
{
    GameContainer source(1, 10);
    source.AddStuff(MakeItem(1, kVestProto));
    source.AddStuff(MakeItem(2, kVestProto));
    source.AddStuff(MakeItem(3, kVestProto));
    IntrusivePtr<MemoryFile> whole = Written(source);
    // Each vest takes 17 bytes, so the whole stream has 63. The cuts fall before the header, one
    // byte short of its end, 5 bytes into the second item, 9 bytes into the third and on the last
    // byte. An item counts only when its full record is there, hence 0, 0, 1, 2 and 2.
    const int32_t cuts[] = { 0, 11, 12 + 17 + 5, 12 + 17 + 17 + 9, whole->GetSize() - 1 };
    const int16_t kept[] = { 0, 0, 1, 2, 2 };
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
    // The low byte comes first, so 0x39 and 0x30 make 0x3039, the 12345 expected in the log. The
    // offset skips the header, the first vest and the second item's 8-byte id.
    stream->GetData()[12 + 17 + 9] = 0x30;
    GameContainer container(0, 0);
    EXPECT_FALSE(container.Read(*stream));
    // Reading stops at the unknown item: the vest before it stays, and the valid ammunition behind
    // it is not added.
    EXPECT_EQ(container.GetCount(), 1);
    EXPECT_TRUE(capture->Contains("GameContainer: item 1 has an unknown prototype: 12345"));
}

TEST_F(ContainerTest, DuplicateIdsAreReported)
{
    GameContainer source(1, 10);
    source.AddStuff(MakeItem(8, kVestProto));
    source.AddStuff(MakeItem(8, kRifleProto));
    GameContainer copy(0, 0);
    EXPECT_TRUE(copy.Read(*Written(source)));
    // A repeated id does not fail Read; only this check turns it into a false result. The two
    // messages name both items involved, the later rifle 50001 and the earlier vest 10001.
    EXPECT_FALSE(copy.ValidContainer());
    EXPECT_TRUE(capture->Contains("Dublicate ID: 8, proto: 50001"));
    EXPECT_TRUE(capture->Contains("ValidContainer: stuff dublicate found. ID: 8, proto: 10001"));
}

TEST_F(ContainerTest, LookupsAndRemoval)
{
    GameContainer container(1, 10);
    container.AddStuff(MakeItem(0, kVestProto));
    container.AddStuff(MakeItem(4, kAmmoProto));
    container.AddStuff(nullptr);
    EXPECT_EQ(container.GetCount(), 2);
    // An item with id 0 can be stored and counted, yet a lookup by 0 finds nothing. The null added
    // above is not stored, which is why the count is 2.
    EXPECT_EQ(container.FindById(0), nullptr);
    EXPECT_EQ(container.FindById(4)->protoId, kAmmoProto);
    EXPECT_EQ(container.GetAt(2), nullptr);
    EXPECT_EQ(container.GetAt(-1), nullptr);
    EXPECT_FALSE(container.RemoveStuff(5));
    EXPECT_TRUE(container.RemoveStuff(4));
    EXPECT_EQ(container.GetCount(), 1);
}

TEST_F(ContainerTest, QueriesOverTheItems)
{
    GameContainer container(1, 4);
    IntrusivePtr<Stuff> rifle = MakeItem(5, kRifleProto);
    container.AddStuff(rifle);
    container.AddStuff(MakeItem(6, kAmmoProto));
    container.AddStuff(MakeItem(7, kAmmoProto));
    container.AddStuff(MakeItem(-1, 50010));
    container.GetAt(1)->count = 12;
    container.GetAt(2)->count = -3;
    int32_t total = 99;
    EXPECT_EQ(container.CountProto(kAmmoProto, total), 2);
    // The return value counts stacks, while the total sums their counts. The stack of -3 is among
    // the two stacks but takes nothing off the 12. The total is overwritten, so neither the
    // starting 99 nor an earlier result leaks into it.
    EXPECT_EQ(total, 12);
    EXPECT_EQ(container.CountProto(kVestProto, total), 0);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(container.FindAmmoFor(rifle)->id, 6);
    EXPECT_EQ(container.FindAmmoFor(nullptr), nullptr);
    EXPECT_EQ(container.FindAmmoFor(MakeItem(8, kVestProto)), nullptr);
    EXPECT_EQ(container.FindUpgradeFor(50131)->id, -1);
    EXPECT_EQ(container.FindUpgradeFor(50001), nullptr);
    EXPECT_EQ(container.FindByProtoId(kAmmoProto)->id, 6);
    EXPECT_TRUE(container.HasWeapon());
    EXPECT_FALSE(container.HasRoomFor(1));
    EXPECT_TRUE(container.HasRoomFor(0));
    EXPECT_EQ(container.GetIdSum(), 5 + 6 + 7 - 1);
    // Rifle 8, two rounds of ammunition 1 each, the upgrade 1.
    EXPECT_EQ(container.GetWeight(), 11);
}

TEST_F(ContainerTest, MovesToTheEndTheFrontAndBetween)
{
    struct Case {
        int64_t id;
        int32_t position;
        std::vector<int64_t> order;
    };
    // The position is the index the item has afterwards, counted in the list without it: taking 1
    // out of 1, 2, 3 leaves 2, 3, and inserting at 1 gives 2, 1, 3. Positions past the end mean
    // the end, and negative ones the front.
    const Case cases[] = {
        { 1, 2, { 2, 3, 1 } },
        { 1, 9, { 2, 3, 1 } },
        { 3, 0, { 3, 1, 2 } },
        { 3, -4, { 3, 1, 2 } },
        { 1, 1, { 2, 1, 3 } },
        { 3, 1, { 1, 3, 2 } },
    };
    for (const Case& test : cases) {
        GameContainer container(1, 10);
        for (int64_t id : { 1, 2, 3 })
            container.AddStuff(MakeItem(id, kVestProto));
        EXPECT_TRUE(container.MoveStuff(test.id, test.position));
        std::vector<int64_t> order;
        for (int32_t i = 0; i < container.GetCount(); ++i)
            order.push_back(container.GetAt(i)->id);
        EXPECT_EQ(order, test.order) << test.id << " to " << test.position;
    }
    GameContainer single(1, 10);
    single.AddStuff(MakeItem(4, kVestProto));
    EXPECT_FALSE(single.MoveStuff(5, 0));
    // Moving the only item past the end still succeeds; false is kept for an id that is not in the
    // container.
    EXPECT_TRUE(single.MoveStuff(4, 3));
    single.AddStuff(MakeItem(6, kVestProto), 0);
    EXPECT_EQ(single.GetAt(0)->id, 6);
}

TEST_F(ContainerTest, SortsByKindPrototypeAndDurability)
{
    GameContainer container(1, 10);
    IntrusivePtr<Stuff> worn = MakeItem(1, kVestProto);
    worn->durability = 10;
    container.AddStuff(worn);
    container.AddStuff(MakeItem(2, kRifleProto));
    container.AddStuff(MakeItem(3, kVestProto));
    container.Sort();
    // Both vests go before the rifle although it was added between them, and the vest worn down to
    // 10 comes after the other one.
    EXPECT_EQ(container.GetAt(0)->id, 3);
    EXPECT_EQ(container.GetAt(1)->id, 1);
    EXPECT_EQ(container.GetAt(2)->id, 2);
    EXPECT_FALSE(capture->Contains("Container::Sort() fail: stuff lost."));
}

TEST_F(ContainerTest, ADuplicateEntryKeepsTheOrderAndIsReported)
{
    GameContainer container(1, 10);
    IntrusivePtr<Stuff> rifle = MakeItem(2, kRifleProto);
    container.AddStuff(rifle);
    container.AddStuff(MakeItem(1, kVestProto));
    // Adds the same object a second time, not an equal one. Sort then gives up and keeps the order
    // 2, 1, 2, where a sorted list would begin with the vest.
    container.AddStuff(rifle);
    container.Sort();
    EXPECT_TRUE(capture->Contains("Container::Sort() fail: stuff lost."));
    EXPECT_EQ(container.GetAt(0)->id, 2);
    EXPECT_EQ(container.GetAt(1)->id, 1);
    EXPECT_FALSE(container.ValidContainer());
    EXPECT_TRUE(capture->Contains("Dublicate ID: 2, proto: 50001"));
    EXPECT_TRUE(capture->Contains("ValidContainer: stuff dublicate found. ID: 2, proto: 50001"));
    // One call removes both entries of the rifle, so only the vest is left.
    EXPECT_TRUE(container.RemoveStuff(2));
    EXPECT_EQ(container.GetCount(), 1);
}

TEST_F(ContainerTest, PreGameSums)
{
    GameContainer empty(1, 10);
    EXPECT_EQ(empty.GetKindFactorSum(), 0.0f);
    GameContainer medkit(1, 10);
    medkit.AddStuff(MakeItem(1, kMedkitProto));
    EXPECT_FLOAT_EQ(medkit.GetKindFactorSum(), 0.19f);

    GameContainer ordinary(1, 10);
    ordinary.AddStuff(MakeItem(1, 101));
    ordinary.AddStuff(MakeItem(2, kVestProto));
    GameContainer personal(1, 10);
    personal.AddStuff(MakeItem(1, 102));
    IntrusivePtr<Stuff> modified = MakeItem(2, kVestProto);
    modified->modifications.ids = { 3, 0, 0 };
    GameContainer modifiedOnly(1, 10);
    modifiedOnly.AddStuff(modified);
    EXPECT_EQ(ordinary.CountSpecialItems(), 1);
    EXPECT_EQ(modifiedOnly.CountSpecialItems(), 1);
    struct Case {
        int32_t n;
        int32_t ordinary;
        int32_t personal;
    };
    // The figures fit a charge of 200 times n for the ordinary item and 40 times n for the
    // personal one, each capped at 1000. For n = 30 the personal item would reach 1200 and gets
    // 1000; for n = 10 it gets 400. The unmodified vest adds nothing.
    for (const Case& test : { Case { 10, 1000, 400 }, Case { 30, 1000, 1000 }, Case { 1, 200, 40 } }) {
        EXPECT_EQ(ordinary.SumSpecialItemCharge(test.n), test.ordinary) << test.n;
        EXPECT_EQ(personal.SumSpecialItemCharge(test.n), test.personal) << test.n;
    }
}

TEST(ContainerStacks, MergeFillsTheFirstStacksAndLeavesMarketItemsAlone)
{
    Application::Instance();
    TempFolder folder;
    folder.WriteFile("data/prototype/-stuff/49000-49100-ammo.xml",
        "<group><stuff><id>49000</id><count>10</count></stuff><stuff><id>49001</id><count>5</count></stuff></group>");
    folder.WriteFile("data/prototype/-stuff/10000-10950-armor.xml", "<stuff><id>10001</id></stuff>");
    std::filesystem::current_path(folder.Path());
    SceneGraphStoringIn(folder);
    GameContainer container(1, 10);
    const std::pair<int64_t, int16_t> stacks[] = { { 1, 7 }, { 2, 7 }, { 3, 3 }, { 4, 1 } };
    for (auto [id, count] : stacks) {
        container.AddStuff(MakeItem(id, 49000));
        container.GetAt(container.GetCount() - 1)->count = count;
    }
    container.AddStuff(MakeItem(5, 10001));
    // Stack 3 is now on the market and must keep its 3 rounds. The others hold 7 + 7 + 1 = 15,
    // which at a limit of 10 fills the first stack, leaves 5 in the second and empties stack 4.
    GameClient::Instance()->marketIds.insert(3);
    std::set<int64_t> removed;
    EXPECT_TRUE(container.MergeStacks(49000, &removed));
    EXPECT_EQ(removed, (std::set<int64_t> { 4 }));
    ASSERT_EQ(container.GetCount(), 4);
    EXPECT_EQ(container.GetAt(0)->count, 10);
    EXPECT_EQ(container.GetAt(1)->count, 5);
    EXPECT_EQ(container.GetAt(2)->count, 3);
    // Nothing is left to move, as the first stack is full and the third is on the market. The set
    // of removed ids is optional.
    EXPECT_FALSE(container.MergeStacks(49000, nullptr));

    // With no prototype every stackable prototype merges; single items stay.
    container.AddStuff(MakeItem(6, 49001));
    container.AddStuff(MakeItem(7, 49001));
    // Items 1, 2, 3 and 5 remain from before, so the two new stacks stand at indexes 4 and 5.
    container.GetAt(4)->count = 2;
    container.GetAt(5)->count = 2;
    EXPECT_TRUE(container.MergeStacks(0, &removed));
    // The set is added to and not cleared, so id 4 from the first merge is still in it.
    EXPECT_EQ(removed, (std::set<int64_t> { 4, 7 }));
    EXPECT_EQ(container.FindById(6)->count, 4);
    EXPECT_NE(container.FindById(5), nullptr);
    EXPECT_FALSE(container.MergeStacks(0, nullptr));
}

TEST_F(ContainerTest, SlotsTakeArmourAndWeaponsOnly)
{
    IntrusivePtr<Stuff> vest = MakeItem(1, kVestProto);
    IntrusivePtr<Stuff> rifle = MakeItem(2, kRifleProto);
    IntrusivePtr<Stuff> medkit = MakeItem(3, kMedkitProto);
    // Rows are the items and columns the slots: slot 0 takes the vest, slots 1 and 2 take the
    // rifle, and the medkit fits nowhere.
    const bool expected[3][3] = { { true, false, false }, { false, true, true }, { false, false, false } };
    const IntrusivePtr<Stuff> items[] = { vest, rifle, medkit };
    for (size_t i = 0; i < 3; ++i) {
        for (int32_t slot = 0; slot < 3; ++slot)
            EXPECT_EQ(CanEquipInSlot(*items[i], slot), expected[i][slot]) << i << " " << slot;
    }
}

}
