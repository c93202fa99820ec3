/*
 * Exercises the checkout that opens over the shop: its list of the cart with prices and total, its
 * remove, buy and close buttons, and the payment pages it opens in the browser. The fixture puts a
 * shop with a filled cart on the lobby stage; a test then adjusts coins or prices and opens the
 * checkout itself. The shop's cart is the shared state: the checkout lists it, removes from it and
 * sends it, and the tests read it back through the shop. Messages are checked at the scripted
 * peer, so a test can also prove that nothing was sent.
 */
#include "client/messages/LobbyRequests.h"
#include "gui/GUIGridItem.h"
#include "gui/LanguageResources.h"
#include "gui/PopupClockHold.h"
#include "gui/PopupScreen.h"
#include "model/lobby/Player.h"
#include "model/lobby/ShopAssortment.h"
#include "platform/Shell.h"
#include "rules/UnitFaceRepository.h"
#include "screens/commerce/ShopScreen.h"
#include "screens/lobby/CheckOutScreen.h"
#include "support/LobbyScreenStage.h"
#include "support/SceneChildren.h"

#include <string>
#include <vector>

namespace {

using CartRow = CheckOutScreen::CartRow;

// A face element, put in the cart for the second unit; no section of the assortment offers it.
constexpr uint16_t kHatElement = 300;
// The one ability the assortment sells, for 25 coins.
constexpr uint16_t kAbility = 1;
// Listed by the checkout although the assortment has no price for it, so its row costs 0.
constexpr uint16_t kUnpricedAbility = 8;
// No ability prototype of the data tree has this id.
constexpr uint16_t kUnknownAbility = 5;
// Owner id shared by the player and the units made in SetUp.
constexpr int64_t kOwnId = 700;

// Sets just the id and the price; the other fields keep the defaults of ShopItem.
IntrusivePtr<ShopItem> Goods(uint16_t id, int32_t price)
{
    auto item = MakeCounted<ShopItem>();
    item->id = id;
    item->price = price;
    return item;
}

// An open shop of a player with three units, over the lobby's session with the scripted peer; its checkout on top.
class CheckOut : public LobbyScreenStage {
protected:
    // Builds the state from the bottom up: stage, player, units, assortment, then the shop and its
    // cart. The assortment has to be on the client before a checkout opens, as the row prices come
    // from it.
    void SetUp() override
    {
        // A fatal assertion leaves only the function it stands in; this wrapper makes SetUp stop
        // as well.
        ASSERT_NO_FATAL_FAILURE(StartStage());
        // A process-wide switch; TearDown turns it on again for the tests that follow.
        PopupClockHold::Enabled = false;
        UnitFaceRepository::Instance()->Preload();
        Player& own = *client->ownPlayer;
        own.id = kOwnId;
        own.level = 12;
        own.flags = Player::kFlagMale;
        const char* names[] = { "Ash", "Birch", "Cedar" };
        // Units get the ids 7001, 7002 and so on. The names array has three entries, so the client
        // must not hold more than three units.
        for (size_t slot = 0; slot < client->units.size(); ++slot) {
            client->units[slot] = MakeCounted<Unit>(kOwnId, static_cast<int64_t>(7001 + slot));
            client->units[slot]->name = names[slot];
            client->units[slot]->face.FixDefaults(true);
        }
        auto assortment = MakeCounted<ShopAssortment>();
        // Each part gets an object first, because the lines below write into two of them. The
        // others stay empty, among them the face section.
        for (IntrusivePtr<ShopPart>& part : assortment->parts)
            part = MakeCounted<ShopPart>();
        assortment->parts[ShopAssortment::kStuffPart]->items = { Goods(kVestProto, 100), Goods(kRifleProto, 40) };
        assortment->parts[ShopAssortment::kAbilityPart]->items = { Goods(kAbility, 25) };
        client->shopAssortment = assortment;
        shop = MakeCounted<ShopScreen>();
        Show(shop);
        ShopCart& cart = *shop->cart;
        // Three adds of the same piece make one cart entry with a count of 3, not three entries.
        for (int piece = 0; piece < 3; ++piece)
            cart.Add(ShopCart::kKindStuff, kRifleProto, 0);
        cart.Add(ShopCart::kKindStuff, kVestProto, 0);
        cart.Add(ShopCart::kKindFace, kHatElement, 1);
        // The unknown id sits between the two known ones, so a list that stopped at it would lose
        // the last row.
        for (uint16_t ability : { kAbility, kUnknownAbility, kUnpricedAbility })
            cart.Add(ShopCart::kKindAbility, ability, 0);
        // Enough for the whole cart, which costs 245.
        SetCoins(1000, 0);
    }

    // Drops the opener first, since the one set by the page test refers to a local vector of that
    // test. The screens are released before the stage under them goes. This also runs when a test
    // stops at a fatal assertion.
    void TearDown() override
    {
        platform::SetDesktopOpenerOverride(nullptr);
        shop = nullptr;
        checkout = nullptr;
        LobbyScreenStage::TearDown();
        PopupClockHold::Enabled = true;
    }

    // Writes the player's two coin counters directly. The checkout weighs their sum against the
    // total.
    void SetCoins(int32_t first, int32_t second)
    {
        client->ownPlayer->counters[Player::kCounterCoins1] = first;
        client->ownPlayer->counters[Player::kCounterCoins2] = second;
    }

    // Makes a new checkout on each call and replaces the pointer to the previous one. It can fail
    // fatally, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void OpenCheckOut()
    {
        checkout = MakeCounted<CheckOutScreen>();
        ASSERT_TRUE(checkout->IsLoaded());
        checkout->RefreshMoneyLabels();
        Show(checkout);
    }

    IntrusivePtr<GUIComponent> Button(const char* name) const { return checkout->GetComponent(name); }

    // A missing label gives an empty string, so the comparison fails and the test goes on without
    // following a null pointer.
    std::string Caption(const char* name) const
    {
        IntrusivePtr<GUIComponent> label = checkout->GetComponent(name);
        return label ? label->GetCaption() : std::string();
    }

    // Row numbers serve as cell indexes. A negative row turns into a huge size_t and is caught by
    // the same bound check.
    void ClickRow(int32_t row)
    {
        const GUIComponent::List& cells = checkout->GetGrid()->GetCells();
        ASSERT_LT(static_cast<size_t>(row), cells.size());
        Click(cells[static_cast<size_t>(row)]);
    }

    // Waits until the screen left the stack.
    void ExpectClosed(const IntrusivePtr<Screen>& screen)
    {
        // Capped at 100 frames, so a screen that never closes fails the check below and does not
        // hang the test.
        for (int frame = 0; frame < 100 && OnStack(screen); ++frame)
            Frame();
        EXPECT_FALSE(OnStack(screen));
    }

    IntrusivePtr<ShopScreen> shop;
    IntrusivePtr<CheckOutScreen> checkout;
};

// Compares field by field, the unit price and not the row's sum: three rifles have count 3 and
// price 40.
bool SameRow(const CartRow& a, const CartRow& b)
{
    return a.kind == b.kind && a.unit == b.unit && a.id == b.id && a.count == b.count && a.days == b.days
        && a.price == b.price;
}

TEST_F(CheckOut, ListsTheCartByKindAndIdWithPricesCountsAndTheTotal)
{
    ASSERT_NO_FATAL_FAILURE(OpenCheckOut());
    // The unknown ability is left out; the rows after it are listed.
    const std::vector<CartRow> expected = {
        { ShopCart::kKindStuff, 0, kVestProto, 1, 0, 100 },
        { ShopCart::kKindStuff, 0, kRifleProto, 3, 0, 40 },
        // The face section sells no hat: the change costs nothing.
        { ShopCart::kKindFace, 1, kHatElement, 1, 0, 0 },
        { ShopCart::kKindAbility, 0, kAbility, 1, 0, 25 },
        { ShopCart::kKindAbility, 0, kUnpricedAbility, 1, 0, 0 },
    };
    const std::vector<CartRow>& rows = checkout->GetRows();
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_TRUE(SameRow(rows[i], expected[i])) << i;
    // One grid item per row in the same order, which lets the cases below use a row number for
    // both.
    ASSERT_EQ(checkout->GetGrid()->GetItemCount(), static_cast<int32_t>(rows.size()));

    const struct {
        size_t row;
        std::string price;
        std::string count;
        std::string detail;
        // Picture, price and, for more than one piece, the count.
        size_t cellNodes;
    } cases[] = {
        { 0, "100", "", "", 2 },
        { 1, "120", "x3", "3 x 40", 3 },
        { 2, "0", "", "", 2 },
    };
    const std::string yellow = "#{!0xFFFFFF00!0xFFFFFF00!0xFFFFFFFF!0xFFFFFFFF}";
    for (const auto& c : cases) {
        // The price shown is that of the whole row, 3 x 40 = 120 for the rifles, while the row
        // itself keeps the price of one piece.
        const CartRow& row = rows[c.row];
        EXPECT_EQ(CheckOutScreen::FormatPrice(row), yellow + c.price + "#{ec}") << c.row;
        if (!c.count.empty()) {
            EXPECT_EQ(CheckOutScreen::FormatCount(row), c.count);
            EXPECT_EQ(CheckOutScreen::FormatDetail(row), "3 x " + yellow + "40");
        }
        IntrusivePtr<GUIGridItem> item = checkout->GetGrid()->GetItem(static_cast<int32_t>(c.row));
        ASSERT_TRUE(item && item->node);
        EXPECT_EQ(Children(*item->node).size(), c.cellNodes) << c.row;
        EXPECT_FALSE(item->caption.empty()) << c.row;
    }
    // The hat's look and the unpriced ability add 0, which leaves 245.
    EXPECT_EQ(checkout->GetTotal(), 100 + 120 + 25);
    EXPECT_EQ(Caption("costvalue"), "245#{ec}");
    EXPECT_EQ(Caption("cashvalue"), "1000#{ec}");
    // Every unit has a look; the hat's row shows the second unit's.
    for (const IntrusivePtr<SceneNode>& node : checkout->GetUnitNodes())
        EXPECT_TRUE(node);
}

TEST_F(CheckOut, BuyIsOfferedForAFilledCartThePlayersCoinsCover)
{
    ShopCart& cart = *shop->cart;
    const struct {
        const char* name;
        // Both coin kinds count.
        int32_t coins1;
        int32_t coins2;
        bool emptyCart;
        bool bigPrices;
        bool enabled;
    } cases[] = {
        { "coins equal to the total", 200, 45, false, false, true },
        { "one coin short", 200, 44, false, false, false },
        { "an empty cart", 1000, 0, true, false, false },
        // A total past 32 bits still compares in full.
        { "4e9 against 4e9", 2000000000, 2000000000, false, true, true },
        { "4e9 against one coin less", 2000000000, 1999999999, false, true, false },
    };
    // The cases share one cart and do not restore it, so their order matters: those that need the
    // cart from SetUp come first, then the emptied one, then the two that refill it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.emptyCart)
            cart.Clear();
        // One rifle and one vest at 2,000,000,000 each make 4,000,000,000, which as a signed
        // 32-bit sum would wrap to -294,967,296. The prices are replaced before the checkout
        // opens, so its rows are built from them.
        if (c.bigPrices) {
            cart.Clear();
            cart.Add(ShopCart::kKindStuff, kRifleProto, 0);
            cart.Add(ShopCart::kKindStuff, kVestProto, 0);
            client->shopAssortment->parts[ShopAssortment::kStuffPart]->items
                = { Goods(kVestProto, 2000000000), Goods(kRifleProto, 2000000000) };
        }
        SetCoins(c.coins1, c.coins2);
        ASSERT_NO_FATAL_FAILURE(OpenCheckOut());
        EXPECT_EQ(Button("buybutton")->IsOwnEnabled(), c.enabled);
        // Takes this round's checkout off the stack, so the next one opens over the shop again.
        ScreenManager::Instance()->Remove(checkout);
        Frame();
    }
}

TEST_F(CheckOut, ARowClickOffersRemoveWhichTakesOnePieceAndKeepsTheSelectionInTheList)
{
    ASSERT_NO_FATAL_FAILURE(OpenCheckOut());
    EXPECT_FALSE(Button("removebutton")->IsOwnEnabled());
    const struct {
        const char* name;
        int32_t row;
        size_t rowsAfter;
        int32_t selectedAfter;
    } cases[] = {
        { "one of three rifles", 1, 5, 1 },
        { "the last row", 4, 4, 3 },
        { "the hat's look", 2, 3, 2 },
    };
    // Each case starts from the list the previous one left. Five rows: taking one of three rifles
    // keeps the row and the selection at 1. Removing row 4 leaves four rows, so the selection
    // moves back to 3. Removing the hat at row 2 leaves three rows, and the ability that moves up
    // is selected.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ClickRow(c.row));
        EXPECT_EQ(checkout->GetGrid()->GetSelected(), c.row);
        EXPECT_TRUE(Button("removebutton")->IsOwnEnabled());
        Click(Button("removebutton"));
        EXPECT_EQ(checkout->GetRows().size(), c.rowsAfter);
        EXPECT_EQ(checkout->GetGrid()->GetSelected(), c.selectedAfter);
    }
    EXPECT_EQ(shop->cart->GetCount(ShopCart::kKindStuff, kRifleProto, 0), 2);
    EXPECT_EQ(shop->cart->GetCount(ShopCart::kKindAbility, kUnpricedAbility, 0), 0);
    EXPECT_EQ(shop->cart->GetCount(ShopCart::kKindFace, kHatElement, 1), 0);
    // The vest, the two rifles left at 40 each and the priced ability: 205.
    EXPECT_EQ(checkout->GetTotal(), 100 + 80 + 25);
}

TEST_F(CheckOut, BuySendsTheCartToTheServerAndClosesTheCheckout)
{
    ASSERT_NO_FATAL_FAILURE(OpenCheckOut());
    // The expected bytes are written before the click, because buying gives the shop another cart.
    auto body = MakeCounted<MemoryFile>();
    shop->cart->Write(*body);
    const Bytes expected = Content(body);
    // Keeps the bought cart alive, so it can be compared with the one that takes its place.
    IntrusivePtr<ShopCart> bought = shop->cart;
    Click(Button("buybutton"));
    // The cart has to arrive first, then the location message, and nothing after it.
    ExpectReceived(kMessageShopCart, expected);
    ExpectReceived(kMessageEnterLocation, Bytes { 0xFF, 0xFF });
    ExpectNothingMoreSent();
    ExpectClosed(checkout);
    // The shop goes on with an empty cart for the same units.
    ASSERT_TRUE(shop->cart);
    // A new object is required here, not the old cart emptied in place.
    EXPECT_NE(shop->cart, bought);
    EXPECT_EQ(shop->cart->GetCount(ShopCart::kKindStuff, 0, 0), 0);
    EXPECT_EQ(shop->cart->unitIds, bought->unitIds);
}

TEST_F(CheckOut, CloseRebuildsTheShopsListWithoutBuying)
{
    ASSERT_NO_FATAL_FAILURE(OpenCheckOut());
    // The rebuild shows the money of the moment.
    SetCoins(555, 0);
    Click(Button("closebutton"));
    ExpectClosed(checkout);
    // SetUp gave 1000 coins and the change to 555 came after the checkout was opened, so the new
    // amount in the shop shows that closing refreshed it.
    ASSERT_TRUE(shop->GetComponent("cashvalue"));
    EXPECT_EQ(shop->GetComponent("cashvalue")->GetCaption(), "555#{ec}");
    ExpectNothingMoreSent();
}

TEST_F(CheckOut, WithoutAnOpenShopItListsNothingAndItsButtonsOnlyClose)
{
    // The fixture's pointer keeps the shop object alive; being off the stack is enough for the
    // checkout to find no cart.
    ScreenManager::Instance()->Remove(shop);
    Frame();
    ASSERT_NO_FATAL_FAILURE(OpenCheckOut());
    EXPECT_FALSE(checkout->GetCart());
    EXPECT_TRUE(checkout->GetRows().empty());
    EXPECT_EQ(checkout->GetGrid()->GetItemCount(), 0);
    EXPECT_EQ(Caption("costvalue"), "0#{ec}");
    // Nothing to buy: only closing is left.
    EXPECT_FALSE(Button("buybutton")->IsOwnEnabled());
    // The button is disabled, so its handler is called directly: without a cart it must close the
    // screen and send nothing.
    checkout->OnBuyClicked();
    ExpectClosed(checkout);
    // The first checkout is gone by now, so the close button gets one of its own.
    ASSERT_NO_FATAL_FAILURE(OpenCheckOut());
    Click(Button("closebutton"));
    ExpectClosed(checkout);
    ExpectNothingMoreSent();
}

TEST_F(CheckOut, RechargeAndFreeCashOpenTheSignedPagesUnlessTheShopIsLocked)
{
    std::vector<std::string> opened;
    // Records the address and reports success, so no browser starts during the test.
    platform::SetDesktopOpenerOverride([&opened](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    // The sign-on fields and the host are set before BuildShopUrls, which puts them into the
    // addresses checked below.
    client->account.nick = "Hero";
    client->account.hash = "0fa1c3e5";
    client->loginData.passwordDigest = "5F9706BFAF87B74CDA08AE7B830DC6D0";
    client->shopHost = "https://shop.example";
    client->BuildShopUrls();
    ASSERT_NO_FATAL_FAILURE(OpenCheckOut());
    const struct {
        const char* button;
        // Refers to the client's own string, so the comparison uses the address the client holds
        // at that moment.
        const std::string& address;
        const char* page;
    } cases[] = {
        { "rechargebutton", client->shopChargeUrl, "/shop/charge.php?" },
        { "freecashbutton", client->shopFreeUrl, "/shop/free.php?" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        opened.clear();
        // Clears the lock that the previous round's second half has set.
        client->ownPlayer->flags = Player::kFlagMale;
        Click(Button(c.button));
        ASSERT_EQ(opened, std::vector<std::string> { c.address });
        EXPECT_NE(c.address.find(c.page), std::string::npos);
        EXPECT_NE(c.address.find("login=Hero&hash=0fa1c3e5"), std::string::npos);

        opened.clear();
        // The same click with the lock flag must open no page and bring up a message popup on top
        // of the checkout.
        client->ownPlayer->flags = Player::kFlagMale | Player::kFlagShopLocked;
        Click(Button(c.button));
        EXPECT_TRUE(opened.empty());
        auto popup = DynamicPtrCast<PopupScreen>(ScreenManager::Instance()->Top());
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->GetComponent("messagetext")->GetCaption(), Text("Screen.Main.ShopLocked"));
        // Removes the popup, so that the next round's click reaches the checkout's button.
        ScreenManager::Instance()->Remove(popup);
        Frame();
    }
    // The sign-on fields reach the browser and nowhere else.
    EXPECT_FALSE(capture->Contains("0fa1c3e5"));
    EXPECT_FALSE(capture->Contains(client->loginData.passwordDigest));
}

}
