/*
 * Checks how market lots are read, written, priced and kept in a page, and which items may be
 * sold. Wire bodies are built field by field, the item part with the item's own writer, and then
 * fed to the reading methods of MarketItem. The page tests fill a MarketPage in memory and look at
 * the order and identity of the lots. All tests share a fixture that sets the string length mode
 * and loads item prototypes from a temporary folder before an item is made.
 */
#include "core/app/Application.h"
#include "core/util/file/StreamOperators.h"
#include "model/lobby/MarketPage.h"
#include "support/Bytes.h"
#include "support/DataItems.h"
#include "support/LobbyWire.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Lets the item write itself, so a body built from these bytes tests the lot's own fields and not
// the layout of an item.
Bytes RifleWire(int64_t id)
{
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    MakeItem(id, kRifleProto)->Write(*stream);
    return Content(stream);
}

// The stream positioned at its first byte.
IntrusivePtr<MemoryFile> ReadStream(const Bytes& bytes)
{
    IntrusivePtr<MemoryFile> stream = Stream(bytes);
    stream->Seek(0, BaseFile::kSeekBegin);
    return stream;
}

class MarketData : public testing::Test {
protected:
    // The folder is a member, so it already exists when the body hands it to UseDataPrototypes.
    // ShortStringLengths is a static switch that stays set after the test.
    MarketData()
    {
        Application::Instance();
        BaseFile::ShortStringLengths = true;
        UseDataPrototypes(folder);
    }

    TempFolder folder;
};

// Each form carries the bid and its time only under its own conditions: the stream must end exactly.
TEST_F(MarketData, OptionalFieldsFollowTheirForms)
{
    using Reader = bool (MarketItem::*)(BaseFile&);
    Wire brief;
    // The last int32 is a bid of 0, so no bid time follows it.
    brief << int64_t { 5 } << int32_t { 10 } << true << WireText("pw") << int64_t { 9 } << uint8_t { 0 } << int32_t { 0 };
    Wire listedAwaiting;
    // The closing byte 1 ends this form: neither a bid nor its time comes after it.
    listedAwaiting << RifleWire(5) << int32_t { 10 } << true << uint8_t { 1 };
    Wire listedNoBid;
    listedNoBid << RifleWire(5) << int32_t { 10 } << true << uint8_t { 0 } << int32_t { 0 };
    Wire listedBid;
    // With the byte at 0 the bid follows, and as 12 is not 0 its time 77 follows too. The body
    // before this one has a bid of 0 and stops there.
    listedBid << RifleWire(5) << int32_t { 10 } << true << uint8_t { 0 } << int32_t { 12 } << int64_t { 77 };
    Wire fullBought;
    // The int64 of 3 marks the lot as concluded, so the body ends with the bid of 12 and bidTime
    // stays 0. The next body has 0 in that place and therefore carries the time 77 as well.
    fullBought << RifleWire(5) << int32_t { 10 } << true << int64_t { 3 } << int32_t { 1 } << int32_t { 12 };
    Wire fullOpen;
    fullOpen << RifleWire(5) << int32_t { 10 } << true << int64_t { 0 } << int32_t { 1 } << int32_t { 12 }
             << int64_t { 77 };
    const struct {
        const char* what;
        Reader read;
        Bytes body;
        int32_t bid;
        int64_t bidTime;
    } cases[] = {
        { "brief auction without a bid", &MarketItem::ReadBrief, brief.Get(), 0, 0 },
        { "listed awaiting", &MarketItem::ReadListed, listedAwaiting.Get(), 0, 0 },
        { "listed without a bid", &MarketItem::ReadListed, listedNoBid.Get(), 0, 0 },
        { "listed with a bid", &MarketItem::ReadListed, listedBid.Get(), 12, 77 },
        { "full concluded", &MarketItem::ReadFull, fullBought.Get(), 12, 0 },
        { "full open", &MarketItem::ReadFull, fullOpen.Get(), 12, 77 },
    };
    for (const auto& c : cases) {
        IntrusivePtr<MemoryFile> stream = ReadStream(c.body);
        MarketItem lot;
        EXPECT_TRUE((lot.*c.read)(*stream)) << c.what;
        // A reader that skips an optional field, or takes one that is not there, would not stop at
        // the end of the body.
        EXPECT_EQ(stream->GetPosition(), stream->GetSize()) << c.what;
        EXPECT_EQ(lot.GetItemId(), 5) << c.what;
        EXPECT_EQ(lot.bid, c.bid) << c.what;
        EXPECT_EQ(lot.bidTime, c.bidTime) << c.what;
        // One byte less must make each form fail, whichever field comes last in it. A new lot
        // takes the cut body, so nothing from the full read is left in it.
        Bytes cut = c.body;
        cut.pop_back();
        MarketItem cutLot;
        EXPECT_FALSE((cutLot.*c.read)(*ReadStream(cut))) << c.what;
    }
}

TEST_F(MarketData, FullFormWritesWhatItReads)
{
    Wire full;
    full << RifleWire(5) << int32_t { 10 } << true << int64_t { 0 } << int32_t { 1 } << int32_t { 12 } << int64_t { 77 };
    MarketItem lot;
    // An open lot with a bid is used because it has the bid time too, so the written bytes must
    // match the longest full body used here.
    ASSERT_TRUE(lot.ReadFull(*ReadStream(full.Get())));
    IntrusivePtr<MemoryFile> written = MakeCounted<MemoryFile>();
    lot.Write(*written);
    EXPECT_EQ(Content(written), full.Get());
}

TEST_F(MarketData, CurrentPriceAndCover)
{
    // The current price is the larger of price and bid: 100 with a bid of 80 stays 100, with a bid
    // of 120 it is 120. It is covered from equality on, so 119 paid against 120 is too little and
    // 120 is enough.
    const struct {
        int32_t price;
        int32_t bid;
        int32_t paid;
        int32_t current;
        bool covered;
    } cases[] = { { 100, 0, 99, 100, false }, { 100, 80, 100, 100, true }, { 100, 120, 119, 120, false },
        { 100, 120, 120, 120, true } };
    for (const auto& c : cases) {
        MarketItem lot;
        lot.price = c.price;
        lot.bid = c.bid;
        lot.paid = c.paid;
        EXPECT_EQ(lot.GetCurrentPrice(), c.current) << c.price << " " << c.bid;
        EXPECT_EQ(lot.IsPriceCovered(), c.covered) << c.paid;
    }
}

TEST_F(MarketData, PutItemMovesAKnownLotAndAppendsOnlyWhenAsked)
{
    MarketPage page;
    for (int64_t id : { 1, 2 }) {
        auto lot = MakeCounted<MarketItem>();
        lot->stuff = MakeItem(id, kRifleProto);
        page.PutItem(lot, true);
    }
    // A different object with the item id of the first lot. It must take that lot's place in the
    // page, so the lots are matched by item id and not by pointer.
    auto moved = MakeCounted<MarketItem>();
    moved->stuff = MakeItem(1, kRifleProto);
    page.PutItem(moved, false);
    auto stranger = MakeCounted<MarketItem>();
    stranger->stuff = MakeItem(3, kRifleProto);
    // Id 3 is not in the page and appending is not asked for, so the count stays at 2.
    page.PutItem(stranger, false);
    ASSERT_EQ(page.GetCount(), 2);
    // Lot 2 has moved up to the front, and the new object for id 1 stands last, in place of the
    // old one.
    EXPECT_EQ(page.items[0]->GetItemId(), 2);
    EXPECT_EQ(page.items[1], moved);
    page.RemoveItem(2);
    // Removing an id that is not in the page changes nothing.
    page.RemoveItem(9);
    EXPECT_EQ(page.GetCount(), 1);
}

TEST_F(MarketData, FindConcludedTakesTheFirstBoughtLot)
{
    // The expected value is an index into the page, with -1 for no lot found. Any bought time
    // other than 0 counts, even a negative one: { -3, 5 } gives index 0, and { 0, 5, 7 } gives 1,
    // the first and not the latest.
    const struct {
        std::vector<int64_t> boughtTimes;
        int32_t expected;
    } cases[] = { { {}, -1 }, { { 0, 0 }, -1 }, { { 0, 5, 7 }, 1 }, { { -3, 5 }, 0 } };
    for (const auto& c : cases) {
        MarketPage page;
        for (int64_t bought : c.boughtTimes) {
            auto lot = MakeCounted<MarketItem>();
            lot->boughtTime = bought;
            page.AddItem(lot);
        }
        IntrusivePtr<MarketItem> found = page.FindConcluded();
        if (c.expected < 0)
            EXPECT_EQ(found, nullptr) << c.boughtTimes.size();
        else
            EXPECT_EQ(found, page.items[c.expected]) << c.boughtTimes.size();
    }
}

TEST_F(MarketData, OnlyModifiedOrSpecialItemsMaySell)
{
    constexpr uint16_t kTrophyProto = 101;
    constexpr uint8_t kAnyModification = 1;
    const struct {
        const char* what;
        uint16_t proto;
        uint8_t modification;
        bool sells;
    } cases[] = {
        { "plain rifle", kRifleProto, 0, false },
        { "modified rifle", kRifleProto, kAnyModification, true },
        { "modified ammunition", kAmmoProto, kAnyModification, true },
        { "letter: special item of the note kind", kLetterProto, 0, true },
        { "trophy: special flag", kTrophyProto, 0, true },
        { "unknown prototype", 1, 0, false },
    };
    for (const auto& c : cases) {
        IntrusivePtr<Stuff> item = MakeItem(9, c.proto);
        // The first modification slot alone decides between the plain and the modified rifle, as
        // both rows use the same prototype.
        item->modifications.ids[0] = c.modification;
        EXPECT_EQ(CanSellOnMarket(item), c.sells) << c.what;
    }
    EXPECT_FALSE(CanSellOnMarket(nullptr));
}

}
