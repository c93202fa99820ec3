/*
 * Tests the order in which market lots are listed, for each sort mode. Short Lot descriptions are
 * turned into MarketItem objects, put on a page and sorted by SortMarketOffers, and the resulting
 * ids are compared with the expected ones. CompareMarketOffers is also tried directly on pairs of
 * lots, because a sort needs a comparison that never contradicts itself.
 */
#include "screens/commerce/MarketOfferOrder.h"
#include "support/DataItems.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Of these three the melee weapon has the highest number and the sniper rifle the lowest, yet
// melee is expected first by kind. An order that merely followed the prototype numbers would fail.
constexpr uint16_t kPistolProto = 58001;
constexpr uint16_t kMeleeProto = 58901;
constexpr uint16_t kSniperProto = 52001;

// The defaults describe a lot offered at 100 that nobody has bought, paid or bid on, so a case
// names only the values it is about.
struct Lot {
    int64_t id;
    uint16_t protoId;
    int32_t price { 100 };
    int64_t placedTime { 0 };
    int64_t boughtTime { 0 };
    int32_t paid { 0 };
    int32_t bid { 0 };
};

IntrusivePtr<MarketItem> MakeLot(const Lot& lot)
{
    auto offer = MakeCounted<MarketItem>();
    offer->stuff = MakeItem(lot.id, lot.protoId);
    offer->price = lot.price;
    offer->placedTime = lot.placedTime;
    offer->boughtTime = lot.boughtTime;
    offer->paid = lot.paid;
    offer->bid = lot.bid;
    return offer;
}

class MarketOfferOrder : public testing::Test {
protected:
    // The folder is declared last in the class but is still constructed before this body runs, so
    // it can be used here.
    MarketOfferOrder() { UseDataPrototypes(folder); }

    // The ids in the mode's order, whatever order the page holds them in.
    std::vector<int64_t> Sorted(const std::vector<Lot>& lots, int32_t mode)
    {
        auto page = MakeCounted<MarketPage>();
        // The cases mostly list their lots in the expected order already. Adding them backwards
        // keeps a sort that does nothing from passing.
        for (auto lot = lots.rbegin(); lot != lots.rend(); ++lot)
            page->AddItem(MakeLot(*lot));
        std::vector<int64_t> ids;
        for (const IntrusivePtr<MarketItem>& offer : SortMarketOffers(page.Get(), mode))
            ids.push_back(offer->GetItemId());
        return ids;
    }

    TempFolder folder;
};

TEST_F(MarketOfferOrder, EachModeOrdersByItsKeysThenPrototypeThenItem)
{
    // In the covered order the amount owed is the bid if there is one, otherwise the price. Paid
    // 150 covers a price of 100 but not a bid of 200, so lot 1 leads although lot 2 was bought
    // later; likewise 99 of 100 is not covered. Equal prices are ordered by kind before the
    // prototype counts. The newest order has no such step: at equal times the vest comes before
    // the medkits, although by kind medkits come first.
    const struct {
        const char* what;
        int32_t mode;
        std::vector<Lot> lots;
        std::vector<int64_t> order;
    } cases[] = {
        { "newest first", kMarketOrderNewest,
            { { .id = 1, .protoId = kVestProto, .placedTime = 300 }, { .id = 2, .protoId = kVestProto, .placedTime = 200 },
                { .id = 3, .protoId = kVestProto, .placedTime = 100 } },
            { 1, 2, 3 } },
        { "cheapest first; at one price the higher kind, weapons by type", kMarketOrderPrice,
            { { .id = 1, .protoId = kVestProto, .price = 50 }, { .id = 2, .protoId = kLetterProto, .price = 100 },
                { .id = 3, .protoId = kMeleeProto, .price = 100 }, { .id = 4, .protoId = kSniperProto, .price = 100 },
                { .id = 5, .protoId = kVestProto, .price = 100 }, { .id = 6, .protoId = kLetterProto, .price = 900 } },
            { 1, 2, 3, 4, 5, 6 } },
        { "the bid does not count in the price order", kMarketOrderPrice,
            { { .id = 1, .protoId = kVestProto, .price = 100, .bid = 5000 },
                { .id = 2, .protoId = kVestProto, .price = 200 } },
            { 1, 2 } },
        { "by kind: special, medkit, weapons from melee up, armour", kMarketOrderKind,
            { { .id = 1, .protoId = kLetterProto }, { .id = 2, .protoId = kMedkitProto },
                { .id = 3, .protoId = kMeleeProto }, { .id = 4, .protoId = kPistolProto },
                { .id = 5, .protoId = kRifleProto }, { .id = 6, .protoId = kSniperProto },
                { .id = 7, .protoId = kVestProto } },
            { 1, 2, 3, 4, 5, 6, 7 } },
        { "covered first, then the latest deal", kMarketOrderCovered,
            { { .id = 1, .protoId = kVestProto, .boughtTime = 500, .paid = 100 },
                { .id = 2, .protoId = kVestProto, .boughtTime = 100, .paid = 100 },
                { .id = 3, .protoId = kVestProto, .boughtTime = 900, .paid = 99 },
                { .id = 4, .protoId = kVestProto, .boughtTime = 0, .paid = 0 } },
            { 1, 2, 3, 4 } },
        { "a covered bid counts the bid", kMarketOrderCovered,
            { { .id = 1, .protoId = kVestProto, .boughtTime = 100, .paid = 150 },
                { .id = 2, .protoId = kVestProto, .boughtTime = 900, .paid = 150, .bid = 200 } },
            { 1, 2 } },
        { "equal keys: the lower prototype, then the lower item", kMarketOrderKind,
            { { .id = 9, .protoId = kRifleProto }, { .id = 4, .protoId = kSecondRifleProto },
                { .id = 7, .protoId = kSecondRifleProto } },
            { 9, 4, 7 } },
        { "equal keys in the newest order too", kMarketOrderNewest,
            { { .id = 2, .protoId = kMedkitProto }, { .id = 3, .protoId = kMedkitProto }, { .id = 1, .protoId = kVestProto } },
            { 1, 2, 3 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sorted(c.lots, c.mode), c.order) << c.what;
}

// Lots that tie on a mode's main key must still have one fixed order, or a list could come out
// differently from one sort to the next.
TEST_F(MarketOfferOrder, TheOrderIsStrictAndTotalInEveryMode)
{
    std::vector<IntrusivePtr<MarketItem>> offers;
    const uint16_t protos[] = { kVestProto, kLetterProto, kMeleeProto, kRifleProto, kMedkitProto };
    // The remainders make many lots share values. Lots 1 and 16, for example, have the same
    // prototype and the same price of 100, so in the price order only their ids tell them apart.
    for (int64_t id = 1; id <= 20; ++id) {
        offers.push_back(MakeLot({ .id = id, .protoId = protos[id % 5], .price = static_cast<int32_t>(id % 3) * 100,
            .placedTime = id % 4, .boughtTime = id % 2, .paid = static_cast<int32_t>(id % 3) * 100 }));
    }
    // The loop relies on the modes being consecutive numbers, with newest the lowest and covered
    // the highest.
    for (int32_t mode = kMarketOrderNewest; mode <= kMarketOrderCovered; ++mode) {
        for (const IntrusivePtr<MarketItem>& a : offers) {
            // A lot must not come before itself, which a comparison written with "less or equal"
            // would claim.
            EXPECT_FALSE(CompareMarketOffers(*a, *a, mode)) << mode;
            for (const IntrusivePtr<MarketItem>& b : offers) {
                if (a != b) {
                    // Exactly one of the two directions has to be true. Two false results would be
                    // a tie, two true ones a contradiction.
                    EXPECT_NE(CompareMarketOffers(*a, *b, mode), CompareMarketOffers(*b, *a, mode)) << mode;
                }
            }
        }
    }
}

TEST_F(MarketOfferOrder, ALotWithoutAnItemComesAfterEveryKindAndNoPageGivesNoLots)
{
    auto page = MakeCounted<MarketPage>();
    page->AddItem(MakeLot({ .id = 5, .protoId = kVestProto }));
    // A bare MarketItem has no stuff and so no kind to sort by. It has to end up behind the vest,
    // whose kind is the last one.
    page->AddItem(MakeCounted<MarketItem>());
    const std::vector<IntrusivePtr<MarketItem>> sorted = SortMarketOffers(page.Get(), kMarketOrderKind);
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted[0]->GetItemId(), 5);
    EXPECT_FALSE(sorted[1]->stuff);
    // A null page counts as an empty one, so the caller gets an empty list.
    EXPECT_TRUE(SortMarketOffers(nullptr, kMarketOrderKind).empty());
}

}
