/*
 * Tests the market's deals tab, where a player sees purchases and running bids, pays for them,
 * takes them or discards them. A test delivers the deals as server message 127, opens the tab,
 * selects a row and then reads the panel or clicks its buttons. The outcome shows as a command
 * received by the peer, an address recorded in opened, or a popup. A later delivery replaces the
 * whole list while the screen is open, and several tests check that selection, panel and pending
 * question survive this.
 */
#include "gui/FormatText.h"
#include "gui/GUIEditBox.h"
#include "gui/LanguageResources.h"
#include "model/world/GameContainer.h"
#include "rules/GameRules.h"
#include "support/DataItems.h"
#include "support/MarketWire.h"
#include "support/SceneChildren.h"

#include "MarketScreenFixture.h"

#include <string>
#include <vector>

namespace {

// Written in hex because the charge address carries the id in that form, ABCDEF, while the chat
// commands carry the same id in decimal, 11259375.
constexpr int64_t kUnpaid = 0xABCDEF;
constexpr int64_t kBidding = 702;
constexpr int64_t kPaid = 703;
constexpr int64_t kLate = 704;
constexpr int64_t kPaidLater = 705;
// Times count units of 100 ns: 36,000,000,000 of them are 3600 seconds, and the 600,000,000 of a
// minute are 60.
constexpr int64_t kDealHour = 36'000'000'000;
constexpr int64_t kDealMinute = 600'000'000;
constexpr const char* kAccountHash = "h4sh5ecret";

// The market's deals tab for a level 13 player with room in storage; the deals arrive as the server's message
// 127, at the server's times before now.
class MarketDeals : public MarketScreenTest {
protected:
    void SetUp() override
    {
        MarketScreenTest::SetUp();
        UseDataAtLevel(13);
        client->account.nick = "Hero";
        client->account.hash = kAccountHash;
        // The addresses include the account's hash, so they are built again after the account has
        // been filled in.
        client->BuildShopUrls();
    }

    // The list sent here takes the place of the one before: a deal that is missing from the new
    // list loses its row.
    void DeliverDeals(const std::vector<WireLot>& lots)
    {
        std::vector<Bytes> bodies;
        for (const WireLot& lot : lots)
            bodies.push_back(FullLotWire(lot));
        Deliver(127, CountedLots(bodies));
    }

    // A purchase at a fixed price of 500, bought and paid as given.
    static WireLot Bought(int64_t id, int64_t ago, int32_t paid)
    {
        // The age is subtracted from the wall clock, so a larger value makes an older deal. No bid
        // is set, which leaves the price as the amount owed.
        return { .id = id, .protoId = kRifleProto, .price = 500, .boughtTime = kWallClock - ago, .paid = paid };
    }

    IntrusivePtr<MarketScreen> OpenDeals()
    {
        IntrusivePtr<MarketScreen> screen = Open();
        Frame();
        Click(screen->GetTab(MarketScreen::kTabDeals));
        // The tab is a static member shared by the market screens, so this confirms that the click
        // really changed it before a test relies on the deals tab.
        EXPECT_EQ(MarketScreen::currentTab, MarketScreen::kTabDeals);
        return screen;
    }

    IntrusivePtr<GUIComponent> PayButton(const MarketScreen& screen) const { return screen.GetComponent("paybutton"); }
};

TEST_F(MarketDeals, TheTimeLeftCountsOnTheLocalClock)
{
    // The default running time of an auction after its last bid; the data tree's rules make it longer.
    GameRules::Instance()->market_duration_auction_bidding = 12 * kDealHour;
    DeliverDeals({ Bought(kUnpaid, 5 * kDealHour + 30 * kDealMinute, 0),
        { .id = kBidding, .protoId = kRifleProto, .price = 500, .auction = true, .bid = 700,
            .bidTime = kWallClock - kDealHour },
        Bought(kPaid, kDealHour, 500),
        { .id = kLate, .protoId = kRifleProto, .price = 500, .auction = true, .bid = 900,
            .boughtTime = kWallClock - 13 * kDealHour, .paid = 100 } });
    IntrusivePtr<MarketScreen> screen = OpenDeals();
    // A purchase leaves 6 hours: bought 5 h 30 min ago it has 0 h 30 min left, bought an hour ago
    // 5 h 0 min. A running bid counts the 12 hours set above from its last bid, so an hour later
    // 11 h 0 min remain. The deal bought 13 hours ago shows 0 and 0 and no negative time; it owes
    // its bid of 900, not the price of 500, and has 100 paid.
    const struct {
        int64_t id;
        std::string text;
        bool payShown;
        const char* payCaption;
    } cases[] = {
        { kUnpaid, FormatText(Text("market.buy2"), { 0, 30, 500, 0 }), true, "Screen.Shop.Recharge" },
        { kBidding, FormatText(Text("market.buy1"), { 700, 11, 0 }), false, "Screen.Shop.Recharge" },
        { kPaid, FormatText(Text("market.buy3"), { 5, 0 }), true, "market.buy_takestuff" },
        { kLate, FormatText(Text("market.buy2"), { 0, 0, 900, 100 }), true, "Screen.Shop.Recharge" },
    };
    for (const auto& c : cases) {
        SelectRow(*screen->GetDealGrid(), c.id);
        EXPECT_TRUE(IsShown(screen->GetComponent("buypanel"))) << c.id;
        EXPECT_EQ(screen->GetComponent("buyiteminfo")->GetCaption(), c.text) << c.id;
        EXPECT_EQ(IsShown(PayButton(*screen)), c.payShown) << c.id;
        EXPECT_EQ(PayButton(*screen)->GetCaption(), Text(c.payCaption)) << c.id;
        EXPECT_TRUE(PayButton(*screen)->IsOwnEnabled()) << c.id;
        EXPECT_TRUE(IsShown(screen->GetComponent("buypanel")->FindChild("arttitle", false))) << c.id;
        EXPECT_FALSE(IsShown(screen->GetComponent("debugpanel"))) << "no debug flag";
    }
    // Without a selected deal the panel has nothing to describe and is hidden.
    screen->GetDealGrid()->Select(-1);
    EXPECT_FALSE(IsShown(screen->GetComponent("buypanel")));
}

TEST_F(MarketDeals, CoveredDealsComeFirstThenTheLatestAndTheSelectionFollowsTheItem)
{
    DeliverDeals({ Bought(kUnpaid, kDealHour, 100),
        { .id = kBidding, .protoId = kRifleProto, .price = 500, .auction = true, .bid = 700, .bidTime = kWallClock },
        Bought(kPaid, 2 * kDealHour, 500), Bought(kPaidLater, kDealHour / 2, 600) });
    IntrusivePtr<MarketScreen> screen = OpenDeals();
    const GUIGrid& grid = *screen->GetDealGrid();
    // Two deals are covered: 600 and 500 paid on a price of 500, bought half an hour and two hours
    // ago, the later one first. Then comes the purchase with only 100 paid, and last the running
    // bid, which has no time of purchase.
    EXPECT_EQ(RowIds(grid), (std::vector<int64_t> { kPaidLater, kPaid, kUnpaid, kBidding }));
    for (int32_t row = 0; row < grid.GetItemCount(); ++row) {
        const std::vector<IntrusivePtr<SceneNode>> parts = Children(*grid.GetItem(row)->GetNode());
        ASSERT_EQ(parts.size(), 3u) << "icon, price and a mark: paid, unpaid or auction";
        EXPECT_EQ(parts[2]->GetPosition(), Vector3(105, 17, -1));
        EXPECT_EQ(parts[0]->GetPosition(), Vector3(-55, 0, 0));
    }
    SelectRow(grid, kUnpaid);
    DeliverDeals({ Bought(kUnpaid, kDealHour, 500), Bought(kPaid, 2 * kDealHour, 500) });
    // Now both deals are covered, and the one bought an hour ago goes ahead of the one bought two
    // hours ago. The selected deal moves from row 2 to row 0, so a selection kept by row number
    // would be lost.
    EXPECT_EQ(RowIds(grid), (std::vector<int64_t> { kUnpaid, kPaid }));
    EXPECT_EQ(MarketScreen::GetSelectedItemId(grid), kUnpaid);
    EXPECT_EQ(PayButton(*screen)->GetCaption(), Text("market.buy_takestuff")) << "the panel shows the new state";
}

TEST_F(MarketDeals, PayingSendsForACoveredDealAndOpensTheChargePageForTheRest)
{
    DeliverDeals({ Bought(kUnpaid, kDealHour, 100), Bought(kPaid, kDealHour, 500) });
    IntrusivePtr<MarketScreen> screen = OpenDeals();
    SelectRow(*screen->GetDealGrid(), kPaid);
    // The deal is paid in full, so the button sends a command with the item's id in decimal and
    // opens no page.
    Click(PayButton(*screen));
    ExpectCommand("/market pay 703");
    EXPECT_FALSE(PayButton(*screen)->IsOwnEnabled()) << "until the panel's next refresh";

    SelectRow(*screen->GetDealGrid(), kUnpaid);
    Click(PayButton(*screen));
    // One opening after two clicks shows that the covered deal before did not open the browser.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], client->GetShopMarketUrl(kUnpaid));
    EXPECT_NE(opened[0].find("hash=h4sh5ecret"), std::string::npos) << "the shop signs the player in";
    // The last 16 characters are the 10 of the parameter's name with its signs and the 6 hex
    // digits of the id, in capitals and without a prefix.
    EXPECT_EQ(opened[0].substr(opened[0].size() - 16), "&marketid=ABCDEF");
    EXPECT_FALSE(capture->Contains(kAccountHash)) << capture->AllText();
    ExpectNothingMoreSent();

    // A paid item is taken only into a storage with room.
    client->storage = MakeCounted<GameContainer>(1, 1);
    // One item fills the storage of one by one, so there is no room left to take another.
    client->storage->AddStuff(MakeItem(1, kRifleProto));
    // Nothing tells the panel that the storage was swapped, so it is refreshed by hand before its
    // button is read.
    screen->RefreshDealPanel();
    EXPECT_TRUE(PayButton(*screen)->IsOwnEnabled()) << "the charge page needs no room";
    SelectRow(*screen->GetDealGrid(), kPaid);
    EXPECT_FALSE(PayButton(*screen)->IsOwnEnabled());
}

// The lock comes before the question of whether a deal is covered: the paid one sends no command
// and the unpaid one opens no page, and both show the same popup.
TEST_F(MarketDeals, ALockedShopStopsThePaymentFirst)
{
    client->ownPlayer->flags |= Player::kFlagShopLocked;
    DeliverDeals({ Bought(kPaid, kDealHour, 500), Bought(kUnpaid, kDealHour, 0) });
    IntrusivePtr<MarketScreen> screen = OpenDeals();
    for (int64_t id : { kPaid, kUnpaid }) {
        SelectRow(*screen->GetDealGrid(), id);
        Click(PayButton(*screen));
        IntrusivePtr<PopupScreen> popup = TopPopup();
        ASSERT_TRUE(popup) << id;
        EXPECT_EQ(PopupText(*popup), Text("Screen.Main.ShopLocked")) << id;
        // The popup is answered so that the next click reaches the market screen beneath it.
        Answer(popup);
    }
    EXPECT_TRUE(opened.empty());
    ExpectNothingMoreSent();
}

TEST_F(MarketDeals, TheDebugPaymentTakesOneTo99999)
{
    client->ownPlayer->flags |= Player::kFlagDebugPayment;
    DeliverDeals({ Bought(kUnpaid, kDealHour, 0),
        { .id = kBidding, .protoId = kRifleProto, .price = 500, .auction = true, .bid = 700, .bidTime = kWallClock } });
    IntrusivePtr<MarketScreen> screen = OpenDeals();
    SelectRow(*screen->GetDealGrid(), kUnpaid);
    ASSERT_TRUE(IsShown(screen->GetComponent("debugpanel")));
    IntrusivePtr<GUIEditBox> amount = screen->GetObject<GUIEditBox>("debugamount");
    const struct {
        std::string typed;
        bool sent;
    } cases[] = { { "0", false }, { "1", true }, { "99999", true }, { "100000", false } };
    // An accepted amount is sent and the box emptied. A refused one stays in the box and sends
    // nothing, which is checked in each pass so that a stray command is blamed on the right
    // amount.
    for (const auto& c : cases) {
        Type(amount, c.typed);
        Click(screen->GetComponent("debugpaybutton"));
        if (c.sent)
            ExpectCommand("/market debugpay 11259375 " + c.typed);
        ExpectNothingMoreSent();
        EXPECT_EQ(amount->GetText(), c.sent ? "" : c.typed) << c.typed;
    }
    SelectRow(*screen->GetDealGrid(), kBidding);
    EXPECT_FALSE(IsShown(screen->GetComponent("debugpanel"))) << "a running auction has nothing to pay";
}

TEST_F(MarketDeals, ADealsPageArrivingDuringTheQuestionStillDiscardsTheDealAsked)
{
    // Both deals are unpaid here, whatever their names say, so the one asked about can be
    // discarded.
    DeliverDeals({ Bought(kUnpaid, kDealHour, 0), Bought(kPaid, 2 * kDealHour, 0) });
    IntrusivePtr<MarketScreen> screen = OpenDeals();
    SelectRow(*screen->GetDealGrid(), kPaid);
    Click(screen->GetComponent("discardbutton"));
    IntrusivePtr<PopupScreen> popup = TopPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(PopupText(*popup), Text("market.wantbuydiscard"));
    DeliverDeals({ Bought(kPaid, 2 * kDealHour, 0), Bought(kLate, kDealHour, 0) });
    // The new list puts kLate, the later purchase, in row 0 and kPaid in row 1. The selection is
    // moved to kLate on purpose: the answer must reject item 703, the one the question was about,
    // and not the one selected when it is given.
    screen->GetDealGrid()->Select(0);
    Answer(popup);
    ExpectCommand("/market reject 703");
    ExpectNothingMoreSent();
}

TEST_F(MarketDeals, DealsAreCopiedIntoTheSearchResultsOfTheSameItems)
{
    // The search page comes first, since the deals can only be copied into results that are
    // already there.
    Deliver(128,
        SearchPageWire(2, 2, MarketFilter(),
            { ListedLotWire({ .id = kUnpaid, .protoId = kRifleProto, .price = 500 }),
                ListedLotWire({ .id = 41, .protoId = kRifleProto, .price = 300 }) }));
    DeliverDeals({ Bought(kUnpaid, kDealHour, 120) });
    OpenDeals();
    const IntrusivePtr<MarketItem> result = client->marketRecord->FindItem(kUnpaid);
    const IntrusivePtr<MarketItem> deal = client->marketPage2->FindItem(kUnpaid);
    ASSERT_TRUE(result && deal);
    // The two pages keep separate objects for one item, so the equal values below were copied and
    // are not simply shared.
    EXPECT_NE(result, deal);
    EXPECT_EQ(result->boughtTime, deal->boughtTime);
    EXPECT_EQ(result->paid, 120);
    EXPECT_EQ(result->price, 500);
    // The other result is not among the deals and must stay without a time of purchase.
    EXPECT_EQ(client->marketRecord->FindItem(41)->boughtTime, 0);
}

}
