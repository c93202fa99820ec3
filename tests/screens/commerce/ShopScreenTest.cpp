/*
 * Drives the shop screen as a player would, with the server played by a scripted peer. The fixture
 * builds a player, units and storage. A test may then edit the wire data in parts, and OpenShop
 * delivers it and waits for the screen. After that the tests press tabs, cells and buttons, and
 * read back the grids, the cart, the preview figures or the messages the peer received. The chosen
 * page, category and subcategory are static in ShopScreen and outlive a screen, so SetUp resets
 * them and Show copes with whatever is already selected. Wire data and player flags have to be set
 * before OpenShop to count for that opening.
 */
#include "client/FindScreen.h"
#include "client/config/UserConfig.h"
#include "client/messages/LobbyRequests.h"
#include "core/util/FileTime.h"
#include "gui/FormatText.h"
#include "gui/GUIGridItem.h"
#include "gui/LanguageResources.h"
#include "gui/PopupClockHold.h"
#include "gui/PopupScreen.h"
#include "model/lobby/Player.h"
#include "model/world/GameContainer.h"
#include "platform/Shell.h"
#include "rules/Ability.h"
#include "rules/AbilityStorage.h"
#include "rules/PrototypeRepository.h"
#include "rules/UnitFaceRepository.h"
#include "screens/commerce/ShopScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/LobbyScreenStage.h"
#include "support/LobbyWire.h"
#include "support/LogCapture.h"
#include "support/MessageDelivery.h"
#include "support/SceneChildren.h"
#include "support/ShopWire.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kYellow = "#{!0xFFFFFF00!0xFFFFFF00!0xFFFFFFFF!0xFFFFFFFF}";
constexpr const char* kRed = "#{!0xFFFF3333!0xFFFF3333!0xFFFFFFFF!0xFFFFFFFF}";
// Long after the fixed wall clock, and long before it.
constexpr int64_t kLater = 140000000000000000LL;
constexpr int64_t kEarlier = 120000000000000000LL;
constexpr int64_t kShopOwnerId = 700;
constexpr const char* kNewBadgeTexture = "/-object/shop-item-new.png";
constexpr uint32_t kRelatedMarkColor = 0x3300FF00;

// Returns a pointer into the part's own list, so a caller can change a price or mark in place
// before the assortment is sent. The callers write through the result at once, so the id must be
// in the part. Replacing parts makes earlier results invalid.
WireShopItem* FindWireItem(WireShopPart& part, uint16_t id)
{
    for (WireShopItem& item : part.items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

// Checks the nodes that Children yields and does not recurse itself. It compares just the first
// colour of a node's geometry, which is enough for a mark drawn in one colour.
bool HasNodeOfColor(const SceneNode& node, uint32_t color)
{
    for (const IntrusivePtr<SceneNode>& child : Children(node)) {
        if (child && child->GetGeometry().colors[0] == color)
            return true;
    }
    return false;
}

bool HasNodeOfTexture(const SceneNode& node, const std::string& texture)
{
    for (const IntrusivePtr<SceneNode>& child : Children(node)) {
        if (child && child->GetTextureName() == texture)
            return true;
    }
    return false;
}

// The shop of a male level-5 player with three units and two rifles in storage, over the lobby's session with the
// scripted peer; the shop's assortment, bonuses and money come from the peer as messages 111, 125 and 112.
class ShopScreenTest : public LobbyScreenStage {
protected:
    // StartStage comes first because the rest fills in the client it prepares. A fatal failure
    // there ends the setup before the client is touched.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStage());
        PopupClockHold::Enabled = false;
        // The page and category choices are static, so without this a test would start on whatever
        // the previous one left selected.
        ShopScreen::ResetSharedState();
        UnitFaceRepository::Instance()->Preload();
        Player& own = *client->ownPlayer;
        own.id = kShopOwnerId;
        own.SetNick("Hero & Co");
        own.level = 5;
        own.flags = Player::kFlagMale;
        for (size_t slot = 0; slot < client->units.size(); ++slot) {
            client->units[slot] = MakeCounted<Unit>(kShopOwnerId, static_cast<int64_t>(7001 + slot));
            client->units[slot]->face.FixDefaults(true);
        }
        // Room for 40 items, of which the two rifles take two places. The free room of 38 and the
        // full-storage cases below are counted from this.
        client->storage = MakeCounted<GameContainer>(kShopOwnerId, 40);
        client->storage->AddStuff(MakeItem(501, kShopRifle));
        client->storage->AddStuff(MakeItem(502, kShopRifle));
        parts = TestShopParts();
        opened.clear();
        // Records the targets instead of opening them, and reports success to the caller. The
        // lambda captures this fixture, so it must be taken out again before the fixture goes
        // away.
        platform::SetDesktopOpenerOverride([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
    }

    void TearDown() override
    {
        platform::SetDesktopOpenerOverride(nullptr);
        // Drops the fixture's reference to the screen before the base class takes the stage down.
        shop = nullptr;
        LobbyScreenStage::TearDown();
        // The flag is static and SetUp turned it off, so it is put back for tests outside this
        // fixture.
        PopupClockHold::Enabled = true;
    }

    bool Deliver(uint16_t type, const Bytes& body) { return DeliverFrame(peer, *client, Message(type, body)); }

    // The bonuses may be sent before the shop opens or while it is open; the tests below do both.
    // An ASSERT in a helper leaves just the helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    void SendBonuses(const std::vector<WireShopBonus>& bonuses) { ASSERT_TRUE(Deliver(125, ShopBonusesWire(bonuses))); }

    // The assortment, then the money message that opens the shop through its fade.
    void OpenShop(uint32_t coins = 1000)
    {
        ASSERT_TRUE(Deliver(111, ShopAssortmentWire(kTestShopName, parts)));
        // Two amounts go out, and the second is zero here. A test that needs a second balance
        // writes it into the player's counters after the shop is open.
        Wire money;
        money << coins << uint32_t { 0 };
        ASSERT_TRUE(Deliver(112, money.Get()));
        // The condition itself stores the screen, so the loop stops at the first frame in which
        // the shop is found. The limit of 200 frames turns a shop that does not open into a failed
        // assertion instead of an endless loop.
        for (int frame = 0; frame < 200 && !(shop = FindScreen<ShopScreen>(kShopScreen)); ++frame)
            Frame();
        ASSERT_TRUE(shop);
        ASSERT_TRUE(shop->IsLoaded());
        // Incoming messages have to flow again once the shop is up, because tests may send more to
        // the open screen.
        EXPECT_FALSE(client->IsIncomingPaused());
        Frame();
        // Lets the click block that follows a focus gain run out, so that the first click of a
        // test is not swallowed.
        Advance(SceneGraph::kClickBlockOnFocusGain);
        Frame();
    }

    void Reopen()
    {
        ScreenManager::Instance()->Remove(shop);
        // Removal takes some frames. The old screen must be off the stack before OpenShop
        // searches, or the search could find it instead of the new one. The static selections are
        // left alone on purpose.
        for (int frame = 0; frame < 50 && OnStack(shop); ++frame)
            Frame();
        shop = nullptr;
        ASSERT_NO_FATAL_FAILURE(OpenShop());
    }

    // The goods ids of the grid's cells in order.
    std::vector<int32_t> Cells(int32_t kind) const
    {
        std::vector<int32_t> ids;
        IntrusivePtr<GUIGrid> grid = shop->GetGrid(kind);
        // A missing grid gives an empty list, since the loop condition tests it first. The value
        // read is not always a plain goods id: cells for colours and look groups hold a base
        // constant plus a number.
        for (int32_t index = 0; grid && index < grid->GetItemCount(); ++index)
            ids.push_back(grid->GetItem(index)->valueLow);
        return ids;
    }

    // Gives the first cell with the id, or null when the grid does not list it, so tests use it
    // for presence and absence alike. An id can occur in more than one cell.
    IntrusivePtr<GUIGridItem> Cell(int32_t kind, int32_t id) const
    {
        IntrusivePtr<GUIGrid> grid = shop->GetGrid(kind);
        for (int32_t index = 0; grid && index < grid->GetItemCount(); ++index) {
            if (grid->GetItem(index)->valueLow == id)
                return grid->GetItem(index);
        }
        return nullptr;
    }

    // The captions of the shown category tabs, left to right.
    std::vector<std::string> ShownCategories() const
    {
        // Pairs sort by x first, so the result follows the order on screen and not the tab index.
        // Captions decide just between equal positions.
        std::vector<std::pair<float, std::string>> shown;
        for (int32_t i = 0; i < ShopScreen::kCategoryCount; ++i) {
            IntrusivePtr<GUIComponent> tab = shop->GetCategoryTab(i);
            if (tab && tab->IsOwnVisible())
                shown.emplace_back(tab->GetPosition().x, tab->GetCaption());
        }
        std::ranges::sort(shown);
        std::vector<std::string> captions;
        for (const auto& [x, caption] : shown)
            captions.push_back(caption);
        return captions;
    }

    int32_t ShownSubCategories() const
    {
        int32_t shown = 0;
        for (int32_t j = 0; j < ShopScreen::kSubCategoryCount; ++j)
            shown += shop->GetSubCategoryButton(j)->IsOwnVisible() ? 1 : 0;
        return shown;
    }

    // The page's tab, then the category's tab found by its caption, clicked with the mouse.
    void Show(int32_t page, const std::string& category = "")
    {
        // The shown page's tab is disabled, so it is clicked only when another page is selected.
        if (ShopScreen::selectedPage != page)
            Click(shop->GetPageTab(page));
        ASSERT_EQ(ShopScreen::selectedPage, page);
        if (category.empty())
            return;
        for (int32_t i = 0; i < ShopScreen::kCategoryCount; ++i) {
            IntrusivePtr<GUIComponent> tab = shop->GetCategoryTab(i);
            if (tab->IsOwnVisible() && tab->GetCaption() == category) {
                // A disabled tab is the category already shown. The check after it then confirms
                // the stored index without a click.
                if (tab->IsOwnEnabled())
                    Click(tab);
                ASSERT_EQ(ShopScreen::selectedCategory[static_cast<size_t>(page)], i);
                return;
            }
        }
        // Reached when no visible tab has the caption. FAIL ends this helper; the calling test
        // goes on, already marked as failed.
        FAIL() << "no category " << category;
    }

    std::vector<WireShopPart> parts;
    IntrusivePtr<ShopScreen> shop;
    std::vector<std::string> opened;
};

TEST_F(ShopScreenTest, TheFirstShopOpensOnTheHotPageWhenAnyPartHasHotGoods)
{
    const struct {
        const char* name;
        // Marks 3 and 5 kept in these parts only.
        std::vector<size_t> hotParts;
        int32_t page;
        int32_t hotSource;
        std::vector<std::string> tabs;
    } cases[] = {
        { "every part", { 0, 1, 2 }, ShopScreen::kHotPage, 0, { kGoodsGroup, kLooksGroup, kAbilitiesGroup } },
        // One listable part: no tabs on the hot page.
        { "looks only", { 1 }, ShopScreen::kHotPage, 1, {} },
        { "none", {}, 0, 0, { kWeaponsGroup, kArmourGroup, kMedicineGroup } },
    };
    // Each case needs the shared selection cleared, the former shop off the stack and fresh parts.
    // Otherwise the second case would start from the first one's page and from its already altered
    // marks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShopScreen::ResetSharedState();
        ScreenManager::Instance()->RemoveAll();
        parts = TestShopParts();
        for (size_t part = 0; part < parts.size(); ++part) {
            if (std::ranges::find(c.hotParts, part) != c.hotParts.end())
                continue;
            // Only marks 3 and 5 are taken away, as these put goods on the hot page. Other marks
            // stay, so the parts differ in nothing else.
            for (WireShopItem& item : parts[part].items)
                item.mark = item.mark == 3 || item.mark == 5 ? 0 : item.mark;
        }
        ASSERT_NO_FATAL_FAILURE(OpenShop());
        EXPECT_EQ(ShopScreen::selectedPage, c.page);
        // On the hot page the stored category is the index of the part being shown. With hot looks
        // alone it is 1, the first part that has something to list; with no hot goods it stays 0.
        EXPECT_EQ(ShopScreen::selectedCategory[ShopScreen::kHotPage], c.hotSource);
        EXPECT_EQ(ShownCategories(), c.tabs);
        // The shown page's tab is the disabled one; the message line only on the hot page.
        for (int32_t page = 0; page < ShopScreen::kPageCount; ++page)
            EXPECT_EQ(shop->GetPageTab(page)->IsOwnEnabled(), page != c.page) << page;
        EXPECT_EQ(shop->GetComponent("message")->IsOwnVisible(), c.page == ShopScreen::kHotPage);
        EXPECT_EQ(shop->GetComponent("message")->GetCaption(), kTestShopName);
    }
}

// Follows one rifle through two pages: its cell has no new badge on the hot page but carries it on
// the goods page. The hot page's tabs also switch the grid, from kind 0 for goods to kind 1 for
// looks.
TEST_F(ShopScreenTest, TheHotPageListsTheHotGoodsWithoutBadges)
{
    ASSERT_NO_FATAL_FAILURE(OpenShop());
    EXPECT_TRUE(shop->IsHotPageShown());
    EXPECT_EQ(Cells(0), (std::vector<int32_t> { kShopRifle, kShopArmour }));
    ASSERT_TRUE(Cell(0, kShopRifle));
    EXPECT_FALSE(HasNodeOfTexture(*Cell(0, kShopRifle)->GetNode(), kNewBadgeTexture));
    EXPECT_TRUE(shop->GetFrame(0)->IsOwnVisible());
    Show(ShopScreen::kHotPage, kLooksGroup);
    EXPECT_EQ(Cells(1), (std::vector<int32_t> { kShopBelt }));
    EXPECT_FALSE(shop->GetFrame(0)->IsOwnVisible());
    Show(0, kWeaponsGroup);
    ASSERT_TRUE(Cell(0, kShopRifle));
    EXPECT_TRUE(HasNodeOfTexture(*Cell(0, kShopRifle)->GetNode(), kNewBadgeTexture));
}

TEST_F(ShopScreenTest, RestrictedAndOtherGenderCategoriesAreHidden)
{
    // Flags of 0 mean a female player, because the male flag is missing. The subcategory number is
    // compared on page 0 only, so the zeros in the looks rows are placeholders.
    const struct {
        const char* name;
        uint16_t flags;
        int32_t page;
        std::vector<std::string> tabs;
        int32_t weaponSubCategories;
    } cases[] = {
        { "player", Player::kFlagMale, 0, { kWeaponsGroup, kArmourGroup, kMedicineGroup }, 2 },
        { "moderator", Player::kFlagMale | Player::kFlagTopModerator, 0,
            { kWeaponsGroup, kArmourGroup, kMedicineGroup, kStaffGroup }, 3 },
        { "male looks", Player::kFlagMale, 1, { kHatsGroup, kHairGroup, kBeltsGroup }, 0 },
        { "female looks", 0, 1, { kHatsGroup, kHerHairGroup, kBeltsGroup }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShopScreen::ResetSharedState();
        ScreenManager::Instance()->RemoveAll();
        client->ownPlayer->flags = c.flags;
        ASSERT_NO_FATAL_FAILURE(OpenShop());
        EXPECT_EQ(shop->IsModerator(), (c.flags & Player::kFlagTopModerator) != 0);
        Show(c.page);
        EXPECT_EQ(ShownCategories(), c.tabs);
        if (c.page == 0) {
            Show(0, kWeaponsGroup);
            EXPECT_EQ(ShownSubCategories(), c.weaponSubCategories);
        }
    }
}

// Picks the third subcategory button, closes the shop and opens it again without a reset. The new
// screen has to restore all three choices from the static state, with the chosen tab and button
// disabled and the grid already filtered.
TEST_F(ShopScreenTest, PageCategoryAndSubCategoryOutliveTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(OpenShop());
    Show(0, kWeaponsGroup);
    Click(shop->GetSubCategoryButton(2));
    EXPECT_EQ(Cells(0), (std::vector<int32_t> { kShopAmmo }));
    ASSERT_NO_FATAL_FAILURE(Reopen());
    EXPECT_EQ(ShopScreen::selectedPage, 0);
    EXPECT_EQ(ShownCategories()[0], kWeaponsGroup);
    EXPECT_FALSE(shop->GetCategoryTab(0)->IsOwnEnabled());
    EXPECT_FALSE(shop->GetSubCategoryButton(2)->IsOwnEnabled());
    EXPECT_TRUE(shop->GetSubCategoryButton(0)->IsOwnEnabled());
    EXPECT_EQ(Cells(0), (std::vector<int32_t> { kShopAmmo }));
    // Clicking the shown category again changes nothing.
    shop->SelectCategory(0);
    // The selection goes through SelectCategory directly because the shown tab is disabled and a
    // click could not reach it. Had the call counted as a change of category, the subcategory
    // would be back at 0.
    EXPECT_EQ(ShopScreen::selectedSubCategory[0][0], 2);
}

TEST_F(ShopScreenTest, CellsComeInMarkOrderAndOutOfReachGoodsCannotBeChosen)
{
    const struct {
        const char* name;
        int8_t farGunMark;
        std::vector<int32_t> order;
        bool farGunActive;
    } cases[] = {
        // Goods of one mark keep the group's order.
        { "mark 0", 0, { kShopRifle, kShopSecondRifle, kShopFarGun, kShopRifleUpgrade }, false },
        { "mark 4", 4, { kShopRifle, kShopFarGun, kShopSecondRifle, kShopRifleUpgrade }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenManager::Instance()->RemoveAll();
        parts = TestShopParts();
        FindWireItem(parts[0], kShopFarGun)->mark = c.farGunMark;
        // The group lists them the other way round.
        std::ranges::reverse(parts[0].root.subgroups[0].subgroups[0].ids);
        ASSERT_NO_FATAL_FAILURE(OpenShop());
        // In the second case the page and category are still selected from the first, so this
        // finds both tabs disabled and clicks nothing.
        Show(0, kWeaponsGroup);
        EXPECT_EQ(Cells(0), c.order);
        IntrusivePtr<GUIGridItem> farGun = Cell(0, kShopFarGun);
        ASSERT_TRUE(farGun);
        EXPECT_EQ(farGun->active, c.farGunActive);
        EXPECT_EQ(farGun->caption == "???", !c.farGunActive);
        EXPECT_NE(Cell(0, kShopRifle)->caption, "???");
    }
}

TEST_F(ShopScreenTest, PricesTurnRedWhenTheCartAndThePriceExceedTheMoney)
{
    // The price is red when cart plus price is more than both balances together. Two pieces at 40
    // make 80: 30 more gives 110 against 100, red, while 20 more gives exactly 100, yellow. In the
    // large cases the money is 4000000000 and the cart 3000000000: adding 10 still fits, adding
    // 1100000000 gives 4100000000 and does not.
    const struct {
        uint32_t coins1;
        uint32_t coins2;
        int32_t piece;
        int32_t pieces;
        int32_t price;
        const char* colour;
    } cases[] = {
        { 100, 0, 40, 2, 30, kRed },
        { 100, 0, 40, 2, 20, kYellow },
        // A total past 2^31 still compares right.
        { 2000000000, 2000000000, 1500000000, 2, 10, kYellow },
        { 2000000000, 2000000000, 1500000000, 2, 1100000000, kRed },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        parts = TestShopParts();
        FindWireItem(parts[0], kShopMedkit)->price = c.piece;
        ASSERT_NO_FATAL_FAILURE(OpenShop(c.coins1));
        // Set after opening, because the money message sent by OpenShop carries zero as its second
        // amount.
        client->ownPlayer->counters[Player::kCounterCoins2] = static_cast<int32_t>(c.coins2);
        for (int32_t piece = 0; piece < c.pieces; ++piece)
            shop->cart->Add(ShopCart::kKindStuff, kShopMedkit, 0);
        // The pieces went straight into the cart, past the add button, so the list is refreshed by
        // hand.
        shop->RefreshItemList();
        // The cast comes before the multiplication: 1500000000 times 2 does not fit in 32 signed
        // bits.
        EXPECT_EQ(shop->GetCartTotal(), static_cast<int64_t>(c.piece) * c.pieces);
        EXPECT_EQ(shop->PriceText(c.price), c.colour + std::to_string(c.price) + "#{ec}") << c.price;
    }
}

TEST_F(ShopScreenTest, DiscountsLowerThePricesOfTheirPage)
{
    // A bonus here is the page, the percentage and the end time. At 25 %, 50 becomes 37.5 and is
    // charged as 38. A discount of 100 % is held at 99 %, so 1000 costs 10 and a price of 1 stays
    // 1 instead of becoming free. Of 10 and 30 % the larger counts, not their sum: 50 becomes 35.
    // One whose end has passed leaves the factor at 1.
    const struct {
        const char* name;
        std::vector<WireShopBonus> bonuses;
        int32_t page;
        float factor;
        std::string label;
        // Prices 1, 50 and 1000 after the discount.
        std::array<int32_t, 3> prices;
    } cases[] = {
        { "25 % on looks", { { 1, 25, kLater } }, 1, 0.75f, "-25%", { 1, 38, 750 } },
        { "100 % on looks", { { 1, 100, kLater } }, 1, 0.01f, "-99%", { 1, 1, 10 } },
        { "10 and 30 % on goods", { { 0, 10, kLater }, { 0, 30, kLater } }, 0, 0.7f, "-30%", { 1, 35, 700 } },
        { "an ended one", { { 0, 30, kEarlier } }, 0, 1.0f, "", { 1, 50, 1000 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShopScreen::ResetSharedState();
        ScreenManager::Instance()->RemoveAll();
        // Sent before the shop exists, so this also shows that bonuses received earlier are
        // applied when it opens.
        ASSERT_NO_FATAL_FAILURE(SendBonuses(c.bonuses));
        ASSERT_NO_FATAL_FAILURE(OpenShop());
        EXPECT_FLOAT_EQ(shop->priceFactors[static_cast<size_t>(c.page)], c.factor);
        for (size_t i = 0; i < c.prices.size(); ++i) {
            ShopItem item;
            item.price = std::array<int32_t, 3> { 1, 50, 1000 }[i];
            EXPECT_EQ(item.GetPrice(shop->priceFactors[static_cast<size_t>(c.page)]), c.prices[i]) << item.price;
        }
        IntrusivePtr<GUIComponent> label = shop->GetComponent("discountinfo");
        for (int32_t page = 0; page < ShopScreen::kPartCount; ++page) {
            Show(page);
            // An empty label in the table means no discount, and then the label must stay hidden
            // on its own page too.
            const bool shown = page == c.page && !c.label.empty();
            EXPECT_EQ(label->IsOwnVisible(), shown) << page;
            if (shown) {
                EXPECT_EQ(label->GetCaption(), c.label);
                EXPECT_EQ(label->GetHint(),
                    FormatText(Text("Screen.Shop.till"), { FormatFileTime(shop->GetDiscountEnd(page), true, false) }));
            }
        }
    }
}

TEST_F(ShopScreenTest, AnUnlockListsTheRestrictedLookUntilItEnds)
{
    // For this kind of bonus the middle number is the id of the unlocked element, not a
    // percentage.
    ASSERT_NO_FATAL_FAILURE(SendBonuses({ { 5, kShopRestrictedHat, kLater } }));
    ASSERT_NO_FATAL_FAILURE(OpenShop());
    Show(1, kHatsGroup);
    EXPECT_TRUE(shop->IsUnlocked(1, kShopRestrictedHat));
    ASSERT_TRUE(Cell(1, kShopRestrictedHat));
    // The element's VIP mark leads its hint.
    EXPECT_EQ(Cell(1, kShopRestrictedHat)->caption.rfind("#[*0]#{vip128}\n#[*0]", 0), 0u);
    // By mark: the new colour 3, the hot hat group's elements, the restricted hat, then colours 1 and 2.
    const int32_t group = ShopScreen::kGroupIdBase + kShopHatGroup;
    const int32_t colour = ShopScreen::kColorIdBase;
    // The group's id stands twice because two of its elements are listed and both cells carry the
    // id of the group, not their own.
    EXPECT_EQ(Cells(1), (std::vector<int32_t> { colour + 3, group, group, kShopRestrictedHat, colour + 1, colour + 2 }));
    // The same unlock with an end in the past reaches the shop while it is open. The cell has to
    // vanish without reopening or another click.
    ASSERT_NO_FATAL_FAILURE(SendBonuses({ { 5, kShopRestrictedHat, kEarlier } }));
    EXPECT_FALSE(shop->IsUnlocked(1, kShopRestrictedHat));
    EXPECT_FALSE(Cell(1, kShopRestrictedHat));
}

TEST_F(ShopScreenTest, AListRebuildKeepsTheScrollAndTheIndexUntilTheCategoryChanges)
{
    // Adds sixteen entries to the first weapons subgroup, so that the list outgrows the grid. The
    // check on the item count below guards this, as a list that fits would have no scroll position
    // to keep.
    for (uint16_t id : { kShopSecondRifle, kShopRifleUpgrade })
        for (int copy = 0; copy < 8; ++copy)
            parts[0].root.subgroups[0].subgroups[0].ids.push_back(id);
    ASSERT_NO_FATAL_FAILURE(OpenShop());
    Show(0, kWeaponsGroup);
    IntrusivePtr<GUIGrid> grid = shop->GetGrid(0);
    ASSERT_GT(grid->GetItemCount(), grid->GetCellCount());
    grid->SetScrollPos(65);
    grid->Select(4);
    shop->RefreshItemList();
    EXPECT_EQ(grid->GetScrollPos(), 65);
    EXPECT_EQ(grid->GetSelected(), 4);
    // Going away and back is a real change of category, unlike the refresh above. The same grid
    // then starts at the top, and -1 means nothing is selected.
    Show(0, kArmourGroup);
    Show(0, kWeaponsGroup);
    EXPECT_EQ(grid->GetScrollPos(), 0);
    EXPECT_EQ(grid->GetSelected(), -1);
}

TEST_F(ShopScreenTest, OnlyTheFirstFifteenSubCategoriesGetButtons)
{
    WireShopGroup& weapons = parts[0].root.subgroups[0];
    // Fills the group up to 18 subgroups, more than the screen shows buttons for. The surplus must
    // be left out without upsetting the opening.
    while (weapons.subgroups.size() < 18)
        weapons.subgroups.push_back({ "More", 13, { kShopAmmo }, {} });
    ASSERT_NO_FATAL_FAILURE(OpenShop());
    Show(0, kWeaponsGroup);
    EXPECT_EQ(ShownSubCategories(), ShopScreen::kSubCategoryCount - 1);
}

TEST_F(ShopScreenTest, TheReferralLineCountsAndOpensTheSitePageForTheNick)
{
    Player& own = *client->ownPlayer;
    own.counters[Player::kCounterReferral1] = 4;
    own.counters[Player::kCounterReferral2] = 250;
    ASSERT_NO_FATAL_FAILURE(OpenShop());
    IntrusivePtr<GUIComponent> line = shop->GetComponent("refinfo");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->GetCaption(), FormatText(Text("Screen.Shop.refinfo"), { 0, 4, 250 }));
    Click(line);
    ASSERT_EQ(opened.size(), 1u);
    // The nick is escaped for the query: in "Hero & Co" the blanks become %20 and the ampersand
    // %26. Left as it is, the ampersand would end the login value after "Hero ".
    EXPECT_EQ(opened[0], LocationScreen::Buttons.webSite + "/guide/referrer/?login=Hero%20%26%20Co");
}

TEST_F(ShopScreenTest, OwnedCountsFreeRoomAndUnitIcons)
{
    ASSERT_NO_FATAL_FAILURE(OpenShop());
    EXPECT_EQ(shop->GetOwnedCount(kShopRifle), 2);
    EXPECT_EQ(shop->GetOwnedCount(kShopVest), 0);
    // 40 places less the two stored rifles.
    EXPECT_EQ(shop->GetFreeRoom(), 38);
    IntrusivePtr<GUIComponent> selector = shop->GetComponent("unitselector");
    // Each step picks another unit than the one before it, so a click that did nothing would show.
    // The selector has to move to the x position of the clicked icon.
    for (int32_t unit : { 2, 0, 1 }) {
        Click(shop->GetUnitIcon(unit));
        EXPECT_EQ(shop->GetSelectedUnit(), unit);
        EXPECT_EQ(selector->GetPosition().x, shop->GetUnitIcon(unit)->GetPosition().x);
    }
    // The grids at 800 x 600: three columns, six rows of goods and five of looks and abilities.
    const std::array<int32_t, 3> rows { 6, 5, 5 };
    for (int32_t kind = 0; kind < ShopScreen::kPartCount; ++kind) {
        EXPECT_EQ(shop->GetGrid(kind)->GetColumns(), 3);
        EXPECT_EQ(shop->GetGrid(kind)->GetRows(), rows[static_cast<size_t>(kind)]);
    }
}

}

namespace {

TEST_F(ShopScreenTest, ACellClickMarksRelatedGoodsAndDoubleAndRightClicksPressTheCartButtons)
{
    ASSERT_NO_FATAL_FAILURE(OpenShop());
    Show(0, kWeaponsGroup);
    int added = 0;
    int removed = 0;
    // The handlers count the presses of each button, which shows that gestures on a cell act
    // through the buttons.
    shop->SetHandler("addbutton", GUIComponent::kClick, [&](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { ++added; });
    shop->SetHandler("delbutton", GUIComponent::kClick, [&](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { ++removed; });
    const GUIComponent::List& cells = shop->GetGrid(0)->GetCells();
    ASSERT_GE(cells.size(), 4u);
    // The remove button shows only for goods in the cart.
    for (uint16_t id : { kShopSecondRifle, kShopRifleUpgrade, kShopFarGun })
        shop->cart->stuff[id] = 1;
    // Rifle, second rifle, upgrade, far gun: the released click rebuilds the list around the rifle.
    Click(cells[0]);
    EXPECT_EQ(shop->GetGrid(0)->GetSelected(), 0);
    // The upgrade belongs to the selected rifle and gets the coloured mark. The second rifle
    // stands in the same list but must not get it.
    EXPECT_TRUE(HasNodeOfColor(*Cell(0, kShopRifleUpgrade)->GetNode(), kRelatedMarkColor));
    EXPECT_FALSE(HasNodeOfColor(*Cell(0, kShopSecondRifle)->GetNode(), kRelatedMarkColor));
    // Cell 3 is the far gun, which the player cannot reach. It is in the cart like the other two,
    // so its zero counts come from the inactive cell and not from a hidden remove button.
    const struct {
        size_t cell;
        bool enabled;
    } cases[] = { { 1, true }, { 3, false }, { 2, true } };
    for (const auto& c : cases) {
        added = 0;
        removed = 0;
        // Puts a second between the cases, so that the next two clicks form their own double click
        // and do not pair with earlier ones.
        Advance(1000);
        Click(cells[c.cell]);
        Click(cells[c.cell]);
        RightClick(PointOf(cells[c.cell]));
        // The two left clicks together press the add button once, not twice, and the right click
        // presses the remove button once.
        EXPECT_EQ(added, c.enabled ? 1 : 0) << c.cell;
        EXPECT_EQ(removed, c.enabled ? 1 : 0) << c.cell;
    }
}

}

namespace {

// Two rifles and an ability for units 5, 6 and 7, no look change.
Bytes ExampleCartBody()
{
    Bytes body { 0x01, 0x00, 0x4C, 0x04, 0x02, 0x00, 0x01, 0x00, 0x07, 0x00, 0x01, 0x00 };
    // A unit id takes eight bytes with the low byte first, so 5 is one byte of 5 followed by seven
    // zeros.
    for (uint8_t id : { 5, 6, 7 }) {
        body.push_back(id);
        body.insert(body.end(), 7, 0);
    }
    body.insert(body.end(), 78, 0);
    return body;
}

TEST_F(ShopScreenTest, BuyingSendsTheCartThenAreaMinusOneAndStampsEachPieceOnce)
{
    ASSERT_NO_FATAL_FAILURE(OpenShop());
    *UserConfig::Instance() = UserConfig();
    // The units 5, 6 and 7 are not those of the fixture. They and the contents are chosen to match
    // the expected body byte for byte.
    auto example = MakeCounted<ShopCart>(5, 6, 7);
    example->stuff[1100] = 2;
    example->abilities[7] = 1;
    shop->cart = example;
    ASSERT_TRUE(shop->SubmitCart(true));
    ExpectReceived(kMessageShopCart, ExampleCartBody());
    // Two bytes of 0xFF are -1 as a signed 16-bit number. The peer must receive this after the
    // cart.
    ExpectReceived(kMessageEnterLocation, Bytes { 0xFF, 0xFF });
    ExpectNothingMoreSent();
    // The goods id is listed once although two pieces were bought, and the ability's id does not
    // appear.
    EXPECT_EQ(UserConfig::Instance()->GetShopFavourites(), std::vector<uint16_t> { 1100 });
    ASSERT_TRUE(shop->cart);
    // A successful purchase puts a new, empty cart in place and leaves the sent object alone. The
    // new one takes over the unit ids and the current unit, so shopping can go on for the same
    // units.
    EXPECT_NE(shop->cart, example);
    EXPECT_TRUE(shop->cart->stuff.empty());
    EXPECT_TRUE(shop->cart->abilities.empty());
    EXPECT_EQ(shop->cart->unitIds, example->unitIds);
    EXPECT_EQ(shop->cart->current, example->current);
}

TEST_F(ShopScreenTest, LeavingAndAnAbortSendAnEmptyPurchaseThenAreaMinusOne)
{
    ASSERT_NO_FATAL_FAILURE(OpenShop());
    shop->cart->stuff[kShopRifle] = 1;
    IntrusivePtr<ShopCart> kept = shop->cart;
    Click(shop->GetComponent("exitbutton"));
    // Leaving sends a message without any body, not a cart with zero counts, although a rifle is
    // still in the cart.
    ExpectReceived(kMessageShopCart, Bytes {});
    ExpectReceived(kMessageEnterLocation, Bytes { 0xFF, 0xFF });
    ExpectNothingMoreSent();
    // Unlike a purchase, leaving does not swap the cart: it is the same object as before the
    // click.
    EXPECT_EQ(shop->cart, kept);
    // An abort with a pause leaves the shop alone; one without closes it the same way.
    client->AbortActivities(3000);
    ExpectNothingMoreSent();
    client->AbortActivities(0);
    ExpectReceived(kMessageShopCart, Bytes {});
    ExpectReceived(kMessageEnterLocation, Bytes { 0xFF, 0xFF });
    ExpectNothingMoreSent();
}

// Cuts the connection and then tries to buy. SubmitCart must return false, log the reason and
// change neither the cart nor the favourites, so a purchase leaves its traces only after the send
// has worked.
TEST_F(ShopScreenTest, AFailedSendKeepsTheCartAndSendsNothingMore)
{
    ASSERT_NO_FATAL_FAILURE(OpenShop());
    *UserConfig::Instance() = UserConfig();
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    shop->cart->stuff[kShopRifle] = 3;
    IntrusivePtr<ShopCart> kept = shop->cart;
    // The disconnect's own logout is the last message of the session.
    client->Disconnect();
    // Collects the logout first, so that it is already in the count. Any message after this point
    // would then come from SubmitCart.
    peer.Pump();
    const size_t sent = peer.GetMessages().size();
    EXPECT_FALSE(shop->SubmitCart(true));
    EXPECT_TRUE(capture->Contains("Cannot send data: game is not connected to server"));
    EXPECT_EQ(shop->cart, kept);
    EXPECT_EQ(shop->cart->GetCount(ShopCart::kKindStuff, kShopRifle, 0), 3);
    EXPECT_TRUE(UserConfig::Instance()->GetShopFavourites().empty());
    peer.Pump();
    EXPECT_EQ(peer.GetMessages().size(), sent);
}

}

namespace {

// Adds a helper that goes the player's whole way to the add button and reports the answer as text.
// Tests can so compare a refusal with its language resource and success with an empty string.
class ShopCartChecks : public ShopScreenTest {
protected:
    // Selects the goods' cell on the page and presses the add button; the text of the refusal, empty when none.
    std::string AddByButton(int32_t page, const std::string& category, uint16_t id)
    {
        Show(page, category);
        const std::vector<int32_t> ids = Cells(page);
        const auto found = std::ranges::find(ids, id);
        // A missing cell gets its own text, so it is taken neither for a success nor for a refusal
        // by the shop.
        if (found == ids.end())
            return "no cell";
        // Keeps the click apart from an earlier one on the same cell. As a double click it would
        // press the add button too, and the goods would be added twice.
        Advance(1000);
        Click(shop->GetGrid(page)->GetCells()[static_cast<size_t>(found - ids.begin())]);
        Click(shop->GetComponent("addbutton"));
        // A refusal or a question opens a popup on top of the shop. If the top screen is no popup,
        // the cast gives null and the goods were accepted.
        auto popup = DynamicPtrCast<PopupScreen>(ScreenManager::Instance()->Top());
        if (!popup)
            return "";
        const std::string text = popup->GetComponent("messagetext")->GetCaption();
        // Takes the popup away without answering it and runs a frame, so that the next click lands
        // on the shop again. A question asked by the popup stays open.
        ScreenManager::Instance()->Remove(popup);
        Frame();
        return text;
    }

    // Changes the wire data of the goods part only, so the price takes effect with the next
    // OpenShop.
    void SetGoodsPrice(uint16_t id, int32_t price) { FindWireItem(parts[0], id)->price = price; }
};

TEST_F(ShopCartChecks, GoodsChecksComeInOrderWithTheirKeys)
{
    // The new piece is counted in: 9 at 10 plus one more is exactly 100 and passes, while ten at
    // 11 make 110 and fail. Two at 1500000000 make 3000000000 against 2000000000, though as a
    // signed 32-bit number the sum would be negative and seem to fit. With capacity 5, two rifles
    // and three medkits leave no place. The armour is refused at level 5 and accepted at 6.
    const struct {
        const char* name;
        uint32_t coins;
        int32_t medkitPrice;
        uint16_t medkitsInCart;
        int32_t capacity;
        int16_t level;
        uint16_t id;
        const char* key;
    } cases[] = {
        { "price fits the money exactly", 100, 10, 9, 40, 6, kShopMedkit, "" },
        { "one coin short", 100, 11, 9, 40, 6, kShopMedkit, "Screen.Shop.ErrorNotEnoughtMoney" },
        // 3e9 wraps below the money in 32 bits.
        { "a total past 2^31", 2000000000, 1500000000, 1, 40, 6, kShopMedkit, "Screen.Shop.ErrorNotEnoughtMoney" },
        { "no free place", 1000, 10, 3, 5, 6, kShopMedkit, "Screen.Shop.ErrorNotEnoughtSpace" },
        { "level 5 and nobody can wear it", 1000, 10, 0, 40, 5, kShopArmour, "Screen.Shop.ErrorLowLevel" },
        { "level 6 wears it", 1000, 10, 0, 40, 6, kShopArmour, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenManager::Instance()->RemoveAll();
        Frame();
        shop = nullptr;
        client->ownPlayer->level = c.level;
        client->storage->capacity = c.capacity;
        SetGoodsPrice(kShopMedkit, c.medkitPrice);
        ASSERT_NO_FATAL_FAILURE(OpenShop(c.coins));
        if (c.medkitsInCart > 0)
            shop->cart->stuff[kShopMedkit] = c.medkitsInCart;
        const std::string category = c.id == kShopArmour ? kArmourGroup : kMedicineGroup;
        // Counted after the cart is prepared, so a refusal must leave the number as it is and a
        // success must raise it by one.
        const int32_t before = shop->cart->GetCount(ShopCart::kKindStuff, c.id, 0);
        EXPECT_EQ(AddByButton(0, category, c.id), *c.key ? Text(c.key) : "");
        EXPECT_EQ(shop->cart->GetCount(ShopCart::kKindStuff, c.id, 0), before + (*c.key ? 0 : 1));
    }
}

TEST_F(ShopCartChecks, LooksAndAbilitiesNeedNoStoragePlace)
{
    // Two rifles in storage and three medkits in the cart fill all five places. Goods are now
    // refused, while a look and an ability still go in.
    client->storage->capacity = 5;
    ASSERT_NO_FATAL_FAILURE(OpenShop());
    shop->cart->stuff[kShopMedkit] = 3;
    EXPECT_EQ(AddByButton(0, kMedicineGroup, kShopMedkit), Text("Screen.Shop.ErrorNotEnoughtSpace"));
    EXPECT_EQ(AddByButton(1, kBeltsGroup, kShopBelt), "");
    EXPECT_EQ(shop->cart->GetCount(ShopCart::kKindFace, kShopBelt, 0), 1);
    EXPECT_EQ(AddByButton(2, kAccountGroup, 2), "");
    EXPECT_EQ(shop->cart->GetCount(ShopCart::kKindAbility, 2, 0), 1);
    // Three goods, a look and an ability.
    EXPECT_EQ(shop->GetCartCount(), 5);
    EXPECT_TRUE(shop->GetComponent("incart")->IsOwnVisible());
    EXPECT_TRUE(shop->GetComponent("checkoutbutton")->IsOwnEnabled());
}

TEST_F(ShopCartChecks, AbilityClanLevelAndLimitChecks)
{
    // The repository's own object is changed for each case, and the open shop reads the new values
    // from it. One shop therefore serves all cases, and every field that decides a case is set
    // again in each round.
    IntrusivePtr<Ability> ability = PrototypeRepository::Instance()->FindAbility(2);
    ASSERT_TRUE(ability);
    // Enough coins that money is not the reason for any refusal below.
    ASSERT_NO_FATAL_FAILURE(OpenShop(100000));
    Player& own = *client->ownPlayer;
    // The limit covers the value held, the pieces in the cart and the new one: 30 + 2 x 10 = 50
    // passes, 30 + 3 x 10 = 60 does not. Two pieces of 20000 make 40000, over 30000, but negative
    // in 16 signed bits. A limit of 0 means none. A required clan of -1 wants a player without a
    // clan, 1 a member and 2 the leader, where rank 1 is refused and 7 accepted. Level 9 is
    // refused to the level-5 player.
    const struct {
        const char* name;
        int16_t requiredclan;
        int16_t requiredlevel;
        uint16_t clanId;
        uint8_t clanRank;
        int16_t value;
        int32_t maxvalue;
        int16_t current;
        uint16_t inCart;
        std::string expected;
    } cases[] = {
        { "up to the limit", 0, 0, 0, 0, 10, 50, 30, 1, "" },
        { "past the limit", 0, 0, 0, 0, 10, 50, 30, 2, FormatText(Text("Screen.Shop.ErrorMaxLimitExceeded"), { 50 }) },
        // 40000 wraps below the limit in 16 bits.
        { "past the limit in 16 bits", 0, 0, 0, 0, 20000, 30000, 0, 1,
            FormatText(Text("Screen.Shop.ErrorMaxLimitExceeded"), { 30000 }) },
        { "no limit", 0, 0, 0, 0, 10, 0, 30, 9, "" },
        { "out of a clan only", -1, 0, 5, 1, 1, 0, 0, 0, Text("Screen.Shop.ErrorRequiredClanOut") },
        { "clan members only", 1, 0, 0, 0, 1, 0, 0, 0, Text("Screen.Shop.ErrorRequiredClanIn") },
        { "the leader only", 2, 0, 5, 1, 1, 0, 0, 0, Text("Screen.Shop.ErrorRequiredClanLeader") },
        { "the leader", 2, 0, 5, 7, 1, 0, 0, 0, "" },
        { "level 9 wanted", 0, 9, 0, 0, 1, 0, 0, 0, FormatText(Text("Screen.Shop.ErrorRequiredLevel"), { 9 }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ability->requiredclan = c.requiredclan;
        ability->requiredlevel = c.requiredlevel;
        ability->value = c.value;
        ability->maxvalue = c.maxvalue;
        own.clanId = c.clanId;
        own.clanRank = c.clanRank;
        own.abilities = MakeCounted<AbilityStorage>();
        own.abilities->Add(ability->type, c.current);
        // An accepted case leaves its added piece behind, so the cart is emptied before the next
        // one is set up.
        shop->cart->abilities.clear();
        if (c.inCart > 0)
            shop->cart->abilities[2] = c.inCart;
        EXPECT_EQ(AddByButton(2, kAccountGroup, 2), c.expected);
        EXPECT_EQ(shop->cart->GetCount(ShopCart::kKindAbility, 2, 0), c.inCart + (c.expected.empty() ? 1 : 0));
    }
}

TEST_F(ShopCartChecks, RemovalsGoWithoutChecksAndTheHeldButtonRepeats)
{
    // The player has no money at all, so a removal that went through the purchase checks would
    // fail here.
    ASSERT_NO_FATAL_FAILURE(OpenShop(0));
    shop->cart->stuff[kShopMedkit] = 2;
    Show(0, kMedicineGroup);
    Click(shop->GetGrid(0)->GetCells()[0]);
    IntrusivePtr<GUIComponent> remove = shop->GetComponent("delbutton");
    ASSERT_TRUE(remove->IsOwnVisible());
    // Stands for the repeat event of a held button: it takes one piece, 2 to 1, and the click
    // after it takes the last. With none left the remove button hides itself and checkout is
    // disabled.
    remove->FireEvent(GUIComponent::kHoldRepeat, 0, 0);
    EXPECT_EQ(shop->cart->GetCount(ShopCart::kKindStuff, kShopMedkit, 0), 1);
    Click(remove);
    EXPECT_EQ(shop->cart->GetCount(ShopCart::kKindStuff, kShopMedkit, 0), 0);
    EXPECT_FALSE(remove->IsOwnVisible());
    EXPECT_FALSE(shop->GetComponent("incart")->IsOwnVisible());
    EXPECT_FALSE(shop->GetComponent("checkoutbutton")->IsOwnEnabled());
}

}

namespace {

TEST_F(ShopCartChecks, ThePreviewTurnsWearsTheBrowsedGoodsAndResetsToTheUnitsOwnLook)
{
    ASSERT_NO_FATAL_FAILURE(OpenShop());
    EXPECT_EQ(shop->GetPreviewDirection(0), 7);
    EXPECT_EQ(shop->GetPreview(0)->GetPose().direction, 7);
    // Directions run in a circle from 0 to 7. Starting at 7, a right turn gives 0 and then 1, and
    // two left turns lead back through 0 to 7.
    const struct {
        const char* button;
        int32_t direction;
    } turns[] = { { "rotaterightbtn", 0 }, { "rotaterightbtn", 1 }, { "rotateleftbtn", 0 }, { "rotateleftbtn", 7 } };
    for (const auto& turn : turns) {
        Click(shop->GetComponent(turn.button));
        EXPECT_EQ(shop->GetPreviewDirection(0), turn.direction) << turn.button;
        EXPECT_EQ(shop->GetPreview(0)->GetPose().direction, turn.direction) << turn.button;
    }
    // Browsing dresses the figure only: the unit keeps its look.
    const UnitFaceSet own = client->units[0]->face;
    // The level-5 player may not buy it, but sees it worn.
    EXPECT_EQ(AddByButton(0, kArmourGroup, kShopArmour), Text("Screen.Shop.ErrorLowLevel"));
    EXPECT_EQ(shop->GetPreviewArmour(0), kShopArmour);
    EXPECT_EQ(shop->GetPreview(0)->GetAppearance().armorProtoId, kShopArmour);
    Show(1, kBeltsGroup);
    Advance(1000);
    Click(shop->GetGrid(1)->GetCells()[0]);
    EXPECT_TRUE(shop->GetPreview(0)->GetFaces().Contains(kShopBelt));
    EXPECT_FALSE(client->units[0]->face.Contains(kShopBelt));
    EXPECT_EQ(client->units[0]->face.baseIds, own.baseIds);
    // Another unit keeps its own figure.
    EXPECT_FALSE(shop->GetPreview(1)->GetFaces().Contains(kShopBelt));
    // Browsing has by now put armour and a belt on the first figure. The button takes both off and
    // brings back the unit's own base look.
    Click(shop->GetComponent("refreshfacebutton"));
    EXPECT_EQ(shop->GetPreviewArmour(0), 0);
    EXPECT_EQ(shop->GetPreviewWeapon(0), 0);
    EXPECT_FALSE(shop->GetPreview(0)->GetFaces().Contains(kShopBelt));
    EXPECT_EQ(shop->GetPreview(0)->GetFaces().baseIds, own.baseIds);
    EXPECT_EQ(shop->GetPreview(0)->GetPose().direction, 7);
}

}

namespace {

TEST_F(ShopCartChecks, ALookOverARentedOneAsksFirstUnlessTheRentIsForGood)
{
    UnitFaceRepository& faces = *UnitFaceRepository::Instance();
    // Men's hair over rented women's hair.
    constexpr uint16_t kHair = 121;
    constexpr uint16_t rented = 221;
    IntrusivePtr<UnitFaceElement> hair = faces.FindElement(kHair);
    ASSERT_TRUE(hair);
    ASSERT_TRUE(faces.FindElement(rented));
    // Both styles must share a category, because a unit has one override slot per category and the
    // warning is about replacing what is in it.
    ASSERT_EQ(faces.FindElement(rented)->category, hair->category);
    const auto slot = static_cast<size_t>(hair->category);
    const struct {
        int64_t days;
        bool asks;
    } cases[] = { { 3, true }, { 9000, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        ScreenManager::Instance()->RemoveAll();
        Frame();
        client->units[0]->face.overrideIds[slot] = rented;
        // The extra 1000 ticks keep the rest of the rent just above the whole number of days while
        // the test runs. Three days left make the shop ask; 9000 days count as owned for good, and
        // the look goes straight into the cart.
        client->units[0]->face.expiries[slot] = GetFileTimeNow(true) + c.days * UnitFaceSet::kTicksPerDay + 1000;
        ASSERT_NO_FATAL_FAILURE(OpenShop());
        // The new look is named first and the rented one second.
        const std::string warning = FormatText(Text("Screen.Shop.OutfitReplaceWarning"),
            { Text("faceelement." + std::to_string(kHair)), Text("faceelement." + std::to_string(rented)) });
        EXPECT_EQ(AddByButton(1, kHairGroup, kHair), c.asks ? warning : "");
        EXPECT_EQ(shop->cart->GetCount(ShopCart::kKindFace, kHair, 0), c.asks ? 0 : 1);
        if (c.asks) {
            // Called directly because AddByButton has already removed the popup. Until this
            // confirmation the cart holds no hair, and the look that was asked about is added only
            // now.
            ShopScreen::OnOutfitWarningConfirmed();
            EXPECT_EQ(shop->cart->GetCount(ShopCart::kKindFace, kHair, 0), 1);
        }
    }
}

}
