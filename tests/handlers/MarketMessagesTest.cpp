/*
 * Feeds hand-built server messages to a lobby client and checks what they leave in its market
 * pages, shop data and open screens. The small wire helpers build bodies, the fixture's Deliver
 * frames and dispatches one and returns whether it was accepted, and the test then reads the
 * client or looks up a screen. Times on the wire are in server time and are stored in local time,
 * so expected values carry the clock offset. Screens and the market's shown range are shared by
 * the whole process, which is why the fixture resets them around a test.
 */
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "gui/TransitionScreen.h"
#include "client/FindScreen.h"
#include "handlers/MarketMessages.h"
#include "screens/commerce/MarketScreen.h"
#include "screens/commerce/ShopScreen.h"
#include "screens/team/UnitStorageScreen.h"
#include "support/DataItems.h"
#include "support/LobbyPeerFixture.h"
#include "support/LobbyWire.h"
#include "support/MarketWire.h"
#include "support/MessageDelivery.h"

namespace {

// How far the server clock runs ahead of the local one, in file time ticks of 100 ns: 5 seconds.
constexpr int64_t kOffset = 50000000;
// Long after the fixed wall clock.
constexpr int64_t kFarFuture = 140000000000000000LL;
// One minute in the same ticks: 60 s times 10,000,000.
constexpr int64_t kMinute = 600000000;

Bytes BriefLot(int64_t id, int64_t placed)
{
    return BriefLotWire({ .id = id, .price = 250, .placedTime = placed });
}

Bytes FullLot(int64_t id, int32_t price, int64_t bought, int32_t paid)
{
    return FullLotWire({ .id = id, .protoId = kRifleProto, .price = price, .boughtTime = bought, .paid = paid });
}

Bytes ListedLot(int64_t id, int32_t price)
{
    return ListedLotWire({ .id = id, .protoId = kRifleProto, .price = price });
}

Bytes Counted(std::initializer_list<Bytes> lots)
{
    return CountedLots(lots);
}

// Only the page number varies. It counts from zero: page 3 with two lots is shown as 301 to 302.
Bytes PageWire(int32_t page, std::initializer_list<Bytes> lots)
{
    MarketFilter filter;
    filter.page = page;
    return SearchPageWire(7, 5, filter, lots);
}

// A category tree with one subcategory per level.
Bytes GroupWire(int32_t depth)
{
    Wire wire;
    wire << WireText("g") << int32_t { depth } << uint16_t { 1 } << uint16_t { 5 };
    // Depth 1 ends the recursion by writing no subcategories, so the argument equals the number of
    // nested levels.
    if (depth <= 1)
        wire << uint16_t { 0 };
    else
        wire << uint16_t { 1 } << GroupWire(depth - 1);
    return wire.Get();
}

Bytes AssortmentWire(int32_t depth)
{
    Wire wire;
    // A single item, 50001, priced 120 with state 2. The category tree goes last, so its depth
    // does not move the fields in front of it.
    wire << int32_t { 3 } << WireText("shop") << uint16_t { 1 } << uint16_t { 1 } << uint16_t { 50001 }
         << int32_t { 120 } << int8_t { 2 } << uint16_t { 0 } << uint16_t { 0 } << GroupWire(depth);
    return wire.Get();
}

class MarketMessages : public LobbyPeerFixture {
protected:
    // The storage holds one item, 500, which lots are matched against. The shown range starts at
    // -1, a value no test expects, so a 0 in it later proves that the handler wrote it.
    MarketMessages()
    {
        EnterLobbyWithData();
        client->timeSync->offset = kOffset;
        client->storage = MakeCounted<GameContainer>(1, 40);
        client->storage->AddStuff(MakeItem(500, kRifleProto));
        MarketScreen::shownFirst = -1;
        MarketScreen::shownLast = -1;
    }

    // The manager outlives the fixture; a screen left on it would be found by the next test's
    // FindScreen.
    ~MarketMessages() override { ScreenManager::Instance()->RemoveAll(); }

    bool Deliver(uint16_t type, const Bytes& body = {}) { return DeliverFrame(peer, *client, Message(type, body)); }

    template<class T>
    IntrusivePtr<T> Open()
    {
        IntrusivePtr<T> screen = MakeCounted<T>();
        ScreenManager::Instance()->Push(screen, 0, true);
        return screen;
    }

    // Inverse of what the client does with a received time, which it moves back by the offset.
    static int64_t ServerNow() { return GetFileTimeNow(true) + kOffset; }
};

// Lot 501 has no matching item in the storage, so it is left out of both the page and the id set,
// while 500 is linked to the stored item itself.
TEST_F(MarketMessages, OwnLotsKeepOnlyItemsOfTheStorage)
{
    IntrusivePtr<UnitStorageScreen> storageScreen = Open<UnitStorageScreen>();
    IntrusivePtr<MarketScreen> market = Open<MarketScreen>();
    IntrusivePtr<GUIComponent> search = market->GetComponent("searchbutton");
    ASSERT_TRUE(search);
    // Disabled first, so that finding it enabled after the message proves the refresh.
    search->SetEnabled(false);
    EXPECT_TRUE(Deliver(126, Counted({ BriefLot(501, 9000), BriefLot(500, 9000) })));
    ASSERT_EQ(client->marketPage->GetCount(), 1);
    const IntrusivePtr<MarketItem>& lot = client->marketPage->items[0];
    EXPECT_EQ(lot->stuff, client->storage->FindById(500));
    EXPECT_EQ(lot->placedTime, 9000 - kOffset);
    // An unsold lot keeps 0 here; shifting it by the offset would give -50000000 and look like a
    // sale.
    EXPECT_EQ(lot->boughtTime, 0);
    EXPECT_EQ(client->marketIds, std::set<int64_t> { 500 });
    EXPECT_FALSE(client->IsOnMarket(501));
    EXPECT_TRUE(search->IsOwnEnabled()) << "the market's tabs were refreshed";
}

TEST_F(MarketMessages, CutOwnLotsStoreNothing)
{
    client->marketIds = { 3 };
    Bytes body = Counted({ BriefLot(500, 9000) });
    // One byte short, so the last lot cannot be read whole. The ids set above must survive, which
    // means that nothing may be replaced before the body has been read to its end.
    body.pop_back();
    EXPECT_FALSE(Deliver(126, body));
    EXPECT_EQ(client->marketPage->GetCount(), 0);
    EXPECT_EQ(client->marketIds, std::set<int64_t> { 3 });
}

// The steps build on one another: a notice depends on how a lot differs from the list before, so
// repeating the first step yields nothing. The time shown is what is left of six hours since the
// purchase: bought 30 minutes ago leaves 330 minutes, written 5|30, and half a minute left is cut
// down to 0|0.
TEST_F(MarketMessages, DealNoticesFollowTheLotsPayments)
{
    const std::string name = MakeItem(500, kRifleProto)->GetMessageName();
    const int64_t sixHoursAgo = ServerNow() - 360 * kMinute;
    const struct {
        Bytes lot;
        std::vector<std::string> lines;
    } steps[] = {
        // Paid in full, 5 h 30 min of the 6 h left.
        { FullLot(500, 100, ServerNow() - 30 * kMinute, 100), { "$market.infomsg3|5|30" + name } },
        // Unchanged: no notice.
        { FullLot(500, 100, ServerNow() - 30 * kMinute, 100), {} },
        // Under a minute left and not covered.
        { FullLot(600, 100, sixHoursAgo + kMinute / 2, 40), { "$market.infomsg2|0|0" + name + "|40|100" } },
        // Not concluded: no notice.
        { FullLot(700, 100, 0, 40), {} },
    };
    for (const auto& step : steps) {
        EXPECT_TRUE(Deliver(127, Counted({ step.lot })));
        EXPECT_EQ(TakeLines("$sd"), step.lines);
    }
    // The list is replaced by each message rather than added to, so just the last step's lot is
    // left.
    ASSERT_EQ(client->marketPage2->GetCount(), 1);
    EXPECT_EQ(client->marketPage2->items[0]->GetItemId(), 700);
}

TEST_F(MarketMessages, BrowsePageSetsTheShownRangeAndOpensTheMarket)
{
    // The first byte selects the action: 1 changes a lot and 0xFF removes the one with the id that
    // follows. Before a page is held these open the market but leave the range at 0. Page 3 with
    // two lots shows 3 * 100 + 1 = 301 to 302; a change to 41 replaces it, one to 43 is ignored
    // because it is not on the page, and removing 42 pulls the end back to 301.
    const struct {
        Bytes body;
        bool pageHeld;
        int32_t first;
        int32_t last;
        int32_t lots;
    } steps[] = {
        { { 5 }, false, 0, 0, 0 },
        { Concat({ { 1 }, ListedLot(500, 10) }), false, 0, 0, 0 },
        { { 0xFF, 1, 0, 0, 0, 0, 0, 0, 0 }, false, 0, 0, 0 },
        { PageWire(0, {}), true, 0, 0, 0 },
        { PageWire(3, { ListedLot(41, 10), ListedLot(42, 20) }), true, 301, 302, 2 },
        { Concat({ { 1 }, ListedLot(41, 15) }), true, 301, 302, 2 },
        { Concat({ { 1 }, ListedLot(43, 15) }), true, 301, 302, 2 },
        { { 0xFF, 42, 0, 0, 0, 0, 0, 0, 0 }, true, 301, 301, 1 },
    };
    // Carries the screen from one step to the next, to show that later messages reuse it.
    IntrusivePtr<MarketScreen> opened;
    for (const auto& step : steps) {
        // The refresh enables the search button again.
        if (opened)
            opened->GetComponent("searchbutton")->SetEnabled(false);
        EXPECT_TRUE(Deliver(128, step.body));
        EXPECT_EQ(client->marketRecord != nullptr, step.pageHeld);
        EXPECT_EQ(MarketScreen::shownFirst, step.first);
        EXPECT_EQ(MarketScreen::shownLast, step.last);
        if (client->marketRecord) {
            EXPECT_EQ(client->marketRecord->GetCount(), step.lots);
        }
        IntrusivePtr<MarketScreen> market = FindScreen<MarketScreen>(kMarketScreen);
        ASSERT_NE(market, nullptr);
        ASSERT_TRUE(market->GetComponent("searchbutton"));
        EXPECT_TRUE(market->GetComponent("searchbutton")->IsOwnEnabled());
        if (opened) {
            EXPECT_EQ(market, opened) << "the open market is refreshed, not opened again";
        }
        opened = market;
    }
    ASSERT_NE(client->marketRecord->FindItem(41), nullptr);
    EXPECT_EQ(client->marketRecord->FindItem(41)->price, 15);
    EXPECT_EQ(client->marketRecord->items.back()->GetItemId(), 41);
}

TEST_F(MarketMessages, OpenShopSetsTheCoinsAndOpensOrRefreshesTheShop)
{
    Wire wire;
    wire << uint32_t { 120 } << uint32_t { 7 };
    EXPECT_TRUE(Deliver(112, wire.Get()));
    // The shop comes through a fade that holds the messages until the shop is there.
    EXPECT_TRUE(dynamic_cast<TransitionScreen*>(ScreenManager::Instance()->Top().Get()));
    EXPECT_TRUE(client->IsIncomingPaused());
    EXPECT_EQ(FindScreen<ShopScreen>(kShopScreen), nullptr);
    // Does by hand what the fade does at its middle: brings in the shop and lets the held messages
    // through.
    SwitchToShopAction().Execute();
    EXPECT_FALSE(client->IsIncomingPaused());
    IntrusivePtr<ShopScreen> shop = FindScreen<ShopScreen>(kShopScreen);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(client->ownPlayer->GetCoins(1), 120);
    EXPECT_EQ(client->ownPlayer->GetCoins(2), 7);
    // The open shop takes the bonuses that came meanwhile.
    auto bonus = MakeCounted<ShopBonus>();
    bonus->kind = ShopBonus::kDiscountFeature;
    bonus->value = 40;
    bonus->endTime = kFarFuture;
    // Set directly on the client, so the open shop learns of it from the second message 112.
    client->shopBonuses.bonuses = { bonus };
    EXPECT_TRUE(Deliver(112, wire.Get()));
    EXPECT_EQ(FindScreen<ShopScreen>(kShopScreen), shop);
    // A discount of 40 percent leaves a factor of 1 - 0.40 = 0.6.
    EXPECT_FLOAT_EQ(shop->priceFactors[2], 0.6f);
    // Without a body the two coin amounts cannot be read, so the message is refused.
    EXPECT_FALSE(Deliver(112));
}

TEST_F(MarketMessages, ShopBonusesMoveOntoTheLocalClock)
{
    IntrusivePtr<ShopScreen> shop = Open<ShopScreen>();
    Wire wire;
    // Two bonuses, with kind, extra, value and end time in that order. The first takes 30 percent
    // off, giving the factor 0.7; the second would unlock item 50001, but its end time 0 is long
    // past.
    wire << uint16_t { 2 } << int8_t { 0 } << int8_t { -1 } << uint16_t { 30 } << int64_t { kFarFuture } << int8_t { 4 }
         << int8_t { 0 } << uint16_t { 50001 } << int64_t { 0 };
    EXPECT_TRUE(Deliver(125, wire.Get()));
    ASSERT_EQ(client->shopBonuses.bonuses.size(), 2u);
    EXPECT_EQ(client->shopBonuses.bonuses[0]->value, 30);
    EXPECT_EQ(client->shopBonuses.bonuses[0]->extra, -1);
    EXPECT_EQ(client->shopBonuses.bonuses[0]->endTime, kFarFuture - kOffset);
    EXPECT_EQ(client->shopBonuses.bonuses[1]->kind, 4);
    // The open shop counts the discount at once; the unlock ended long ago.
    EXPECT_FLOAT_EQ(shop->priceFactors[0], 0.7f);
    EXPECT_EQ(shop->GetDiscountEnd(0), kFarFuture - kOffset);
    EXPECT_FALSE(shop->IsUnlocked(0, 50001));
}

TEST_F(MarketMessages, AssortmentCategoriesNestAtMostSixteenDeep)
{
    // The accepted depths come last on purpose: the checks after the loop read the assortment that
    // the case of depth 16 leaves behind.
    const struct {
        int32_t depth;
        bool stored;
    } cases[] = { { 17, false }, { 400, false }, { 1, true }, { 16, true } };
    for (const auto& c : cases) {
        // Cleared so that a pointer found afterwards comes from this case and not from an earlier
        // one.
        client->shopAssortment.Reset();
        EXPECT_EQ(Deliver(111, AssortmentWire(c.depth)), c.stored) << c.depth;
        EXPECT_EQ(client->shopAssortment != nullptr, c.stored) << c.depth;
    }
    const ShopPart& stuff = *client->shopAssortment->parts[0];
    EXPECT_EQ(client->shopAssortment->name, "shop");
    ASSERT_EQ(stuff.items.size(), 1u);
    EXPECT_EQ(stuff.items[0]->price, 120);
    EXPECT_EQ(stuff.items[0]->state, 2);
    // The body carries one part, and the place of the next stays null, so readers must check it.
    EXPECT_EQ(client->shopAssortment->parts[1], nullptr);
}

}
