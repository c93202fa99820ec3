#include "client/FindScreen.h"
#include "client/config/UserConfig.h"
#include "gui/FormatText.h"
#include "gui/GUIGridItem.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "model/lobby/Player.h"
#include "model/world/GameContainer.h"
#include "screens/commerce/ShopScreen.h"
#include "screens/lobby/CheckOutScreen.h"
#include "support/DataItems.h"
#include "support/InProcessRoad.h"
#include "support/ItemLists.h"
#include "support/LobbyWire.h"
#include "support/LoginRoad.h"
#include "support/PopupMessage.h"
#include "support/ShopWire.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace LoginRoad;

constexpr int64_t kShopper = 700;
constexpr std::array<int64_t, 3> kShopperUnits = { 7001, 7002, 7003 };
// The account flag of a confirmed mail, which lets the lobby's shop button ask for the shop.
constexpr int8_t kShopAccountFlags = 0x02;
constexpr uint16_t kMessageShopOpen = 112;
constexpr uint16_t kMessageShopPurchase = 113;
constexpr uint16_t kMessageAreaEntry = 201;
// Ability 1 adds storage room: level 3 and more, up to 100.
constexpr uint16_t kStorageAbility = 1;

// What the client sent, as the peer got it: the type, then the body.
Bytes ShopSent(uint16_t type, const Bytes& body)
{
    return Concat({ { static_cast<uint8_t>(type & 0xFF), static_cast<uint8_t>(type >> 8) }, body });
}

// A message the peer got, in the same form; one without a body has no stream.
Bytes ShopGot(const IntrusivePtr<DataGram>& message)
{
    return message->body ? Payload(message) : ShopSent(message->type, {});
}

// The client's screens in this process, signed in through the login page against the scripted peers as a level 12
// player with a team of three in their own looks and two rifles in storage; driven by the engine's mouse.
class ShopRoad : public InProcessRoad {
protected:
    void SignIn()
    {
        Player own;
        own.id = kShopper;
        own.SetNick(kNick);
        own.level = 12;
        own.locationId = 1;
        own.flags = Player::kFlagMale;
        own.unitIds = kShopperUnits;
        GameContainer storage(kShopper, 40);
        storage.AddStuff(MakeItem(501, kShopRifle));
        storage.AddStuff(MakeItem(502, kShopRifle));
        // The player, the storage and the three units.
        Bytes record = Concat({ { 1 | 2 | 4 | 16 | 64 }, PlayerWire(own), ContainerBytes(storage) });
        for (int64_t id : kShopperUnits) {
            Unit unit(kShopper, id);
            unit.face.FixDefaults(true);
            record = Concat({ record, UnitWire(unit) });
        }
        ASSERT_NO_FATAL_FAILURE(SignInToLobby(record, kShopAccountFlags));
        ShopScreen::ResetSharedState();
    }

    // The lobby's shop button; the peer answers the request with the assortment, the bonuses and the money.
    void OpenShop(const std::vector<WireShopPart>& parts, uint32_t coins1, uint32_t coins2)
    {
        ASSERT_NO_FATAL_FAILURE(ClickLobbyButton("shopbutton"));
        ASSERT_TRUE(RunUntil([this] { return Received(game, kMessageShopOpen); }));
        EXPECT_EQ(ShopGot(game.GetMessages().back()), ShopSent(kMessageShopOpen, {}));
        ASSERT_TRUE(game.Send(Message(111, ShopAssortmentWire(kTestShopName, parts))));
        ASSERT_TRUE(game.Send(Message(125, ShopBonusesWire({}))));
        Wire money;
        money << coins1 << coins2;
        ASSERT_TRUE(game.Send(Message(kMessageShopOpen, money.Get())));
        ASSERT_TRUE(RunUntil([this] {
            shop = FindScreen<ShopScreen>(kShopScreen);
            return shop && Top("ShopScreen");
        }));
        sentBefore = game.GetMessages().size();
    }

    // The page's tab, then the category's tab of that caption, clicked unless shown already.
    void ShowCategory(int32_t page, const std::string& category)
    {
        if (ShopScreen::selectedPage != page)
            Click(shop->GetPageTab(page));
        ASSERT_EQ(ShopScreen::selectedPage, page);
        for (int32_t i = 0; i < ShopScreen::kCategoryCount; ++i) {
            IntrusivePtr<GUIComponent> tab = shop->GetCategoryTab(i);
            if (!tab->IsOwnVisible() || tab->GetCaption() != category)
                continue;
            if (tab->IsOwnEnabled())
                Click(tab);
            ASSERT_EQ(ShopScreen::selectedCategory[static_cast<size_t>(page)], i);
            return;
        }
        FAIL() << "no category " << category;
    }

    // The grid cell that shows the goods of the id on the page.
    IntrusivePtr<GUIComponent> CellOf(int32_t page, uint16_t id) const
    {
        IntrusivePtr<GUIGrid> grid = shop->GetGrid(page);
        for (int32_t index = 0; index < grid->GetItemCount(); ++index) {
            if (grid->GetItem(index)->valueLow == id)
                return grid->GetCells().at(static_cast<size_t>(index - grid->GetFirstVisibleItem()));
        }
        return nullptr;
    }

    void DoubleClick(const IntrusivePtr<GUIComponent>& cell)
    {
        Click(cell);
        Click(cell);
    }

    // The goods' cell in the page's category, double-clicked twice: two pieces, each through the add button.
    IntrusivePtr<GUIComponent> AddTwoByDoubleClicks(int32_t page, const std::string& category, uint16_t id)
    {
        ShowCategory(page, category);
        IntrusivePtr<GUIComponent> cell = HasFatalFailure() ? nullptr : CellOf(page, id);
        if (!cell)
            return nullptr;
        DoubleClick(cell);
        DoubleClick(cell);
        return cell;
    }

    int32_t CountInCart(int32_t kind, uint16_t id) const { return shop->cart->GetCount(kind, id, 0); }

    std::string InCartText() const { return shop->GetComponent("incart")->GetCaption(); }

    // The messages the client sent since the shop opened.
    std::vector<Bytes> SentSinceOpening() const
    {
        std::vector<Bytes> sent;
        const auto& messages = game.GetMessages();
        for (size_t index = sentBefore; index < messages.size(); ++index)
            sent.push_back(ShopGot(messages[index]));
        return sent;
    }

    bool RunUntil(const std::function<bool()>& done) { return RunUntilAt(done, kWidth / 2.0f, kHeight / 2.0f); }

    IntrusivePtr<ShopScreen> shop;
    size_t sentBefore { 0 };
};

// From the lobby's shop button through the goods and abilities pages, the preview and the checkout to the purchase,
// and back in the lobby with the server's location reply.
TEST_F(ShopRoad, TheCartBoughtAtTheCheckoutGoesToTheServerAndTheLobbyComesBack)
{
    ASSERT_NO_FATAL_FAILURE(SignIn());
    *UserConfig::Instance() = UserConfig();
    ASSERT_NO_FATAL_FAILURE(OpenShop(TestShopParts(), 1000, 0));
    EXPECT_EQ(ShopScreen::selectedPage, ShopScreen::kHotPage) << "the first shop opens on its hot goods";

    ASSERT_TRUE(AddTwoByDoubleClicks(0, kWeaponsGroup, kShopRifle));
    EXPECT_EQ(CountInCart(ShopCart::kKindStuff, kShopRifle), 2);
    // A rifle in the goods grid is the selected unit's weapon in the preview.
    EXPECT_EQ(shop->GetPreviewWeapon(0), kShopRifle);

    ASSERT_NO_FATAL_FAILURE(ShowCategory(2, kAccountGroup));
    IntrusivePtr<GUIComponent> ability = CellOf(2, kStorageAbility);
    ASSERT_TRUE(ability);
    Click(ability);
    Click(shop->GetComponent("addbutton"));
    EXPECT_EQ(CountInCart(ShopCart::kKindAbility, kStorageAbility), 1);
    EXPECT_EQ(InCartText(), FormatText(Text("Screen.Shop.InCart"), { 3, int64_t { 2 * 120 + 150 } }));

    Click(shop->GetComponent("rotaterightbtn"));
    EXPECT_EQ(shop->GetPreviewDirection(0), 0);
    EXPECT_EQ(shop->GetPreview(0)->GetPose().direction, 0);

    Click(shop->GetComponent("checkoutbutton"));
    IntrusivePtr<CheckOutScreen> checkout;
    ASSERT_TRUE(RunUntil([&] {
        checkout = FindScreen<CheckOutScreen>(kCheckOutScreen);
        return checkout && Top("CheckOutScreen") && checkout->GetComponent("buybutton")->IsEnabled();
    }));
    EXPECT_EQ(checkout->GetTotal(), 2 * 120 + 150);
    ASSERT_TRUE(SentSinceOpening().empty()) << "nothing is sent before buying";
    Click(checkout->GetComponent("buybutton"));
    ASSERT_TRUE(RunUntil([this] { return SentSinceOpening().size() >= 2; }));

    // Two rifles, one ability, the three units, no look changed.
    Wire cart;
    cart << uint16_t { 1 } << kShopRifle << uint16_t { 2 } << uint16_t { 1 } << kStorageAbility << uint16_t { 1 };
    for (int64_t id : kShopperUnits)
        cart << id;
    Bytes body = cart.Get();
    body.insert(body.end(), 3 * 13 * 2, 0);
    const std::vector<Bytes> expected
        = { ShopSent(kMessageShopPurchase, body), ShopSent(kMessageAreaEntry, { 0xFF, 0xFF }) };
    EXPECT_EQ(SentSinceOpening(), expected);
    EXPECT_EQ(UserConfig::Instance()->GetShopFavourites(), std::vector<uint16_t> { kShopRifle });

    // The server's location reply: area 1, nobody else, no chat history.
    ASSERT_TRUE(game.Send(Message(kMessageAreaEntry, { 1, 0, 0, 0, 0 })));
    ASSERT_TRUE(RunUntil([] { return CloseLobbyGreetings(); }));
    EXPECT_FALSE(FindScreen<ShopScreen>(kShopScreen));
    EXPECT_FALSE(FindScreen<CheckOutScreen>(kCheckOutScreen));
    EXPECT_EQ(SentSinceOpening().size(), 2u);
}

// Pieces priced near 2^31 sum past the 32-bit range: the cart line shows the whole total, and the piece that the money
// no longer covers is refused although the 32-bit sum would wrap below it.
TEST_F(ShopRoad, PricesNearTwoToTheThirtyFirstSumWithoutWrapping)
{
    constexpr int32_t kPrice = 1500000000;
    constexpr uint32_t kCoins = 2000000000;
    ASSERT_NO_FATAL_FAILURE(SignIn());
    std::vector<WireShopPart> parts = TestShopParts();
    for (WireShopItem& item : parts[0].items)
        item.price = item.id == kShopMedkit ? kPrice : item.price;
    ASSERT_NO_FATAL_FAILURE(OpenShop(parts, kCoins, kCoins));

    IntrusivePtr<GUIComponent> medkit = AddTwoByDoubleClicks(0, kMedicineGroup, kShopMedkit);
    ASSERT_TRUE(medkit);
    ASSERT_EQ(CountInCart(ShopCart::kKindStuff, kShopMedkit), 2);
    EXPECT_EQ(shop->GetCartTotal(), int64_t { 2 } * kPrice);
    EXPECT_EQ(InCartText(), FormatText(Text("Screen.Shop.InCart"), { 2, int64_t { 2 } * kPrice }));

    // 4.5e9 against 4e9 of money.
    DoubleClick(medkit);
    IntrusivePtr<PopupScreen> refusal;
    ASSERT_TRUE(RunUntil([&] {
        refusal = DynamicPtrCast<PopupScreen>(ScreenManager::Instance()->Top());
        return refusal != nullptr;
    }));
    EXPECT_EQ(PopupMessageOf(*refusal), Text("Screen.Shop.ErrorNotEnoughtMoney"));
    EXPECT_EQ(CountInCart(ShopCart::kKindStuff, kShopMedkit), 2);

    Click(refusal->GetYesButton());
    ASSERT_TRUE(RunUntil([] { return Top("ShopScreen"); }));
    refusal = nullptr;
    Click(shop->GetComponent("checkoutbutton"));
    IntrusivePtr<CheckOutScreen> checkout;
    ASSERT_TRUE(RunUntil([&] {
        checkout = FindScreen<CheckOutScreen>(kCheckOutScreen);
        return checkout && Top("CheckOutScreen");
    }));
    EXPECT_EQ(checkout->GetComponent("costvalue")->GetCaption(), "3000000000" + std::string(ShopScreen::kCoinIcon));
    EXPECT_EQ(checkout->GetComponent("cashvalue")->GetCaption(), "4000000000" + std::string(ShopScreen::kCoinIcon));
    EXPECT_TRUE(SentSinceOpening().empty());
}

}
