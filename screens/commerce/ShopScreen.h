#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/Action.h"
#include "gui/GUIComponent.h"
#include "gui/GUIGrid.h"
#include "gui/GUIScreen.h"
#include "model/lobby/ShopAssortment.h"
#include "model/lobby/ShopCart.h"
#include "model/world/UnitFaceManager.h"
#include "rules/StatBonus.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

class Font;

// The game's own shop: goods, looks and abilities on three pages and a hot page of new and hot goods, each page
// with its categories and sub-categories, a goods grid per page, the team's units with their looks, and the cart.
// The page, category and sub-category chosen outlive the screen.
class ShopScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/shopscreen.xml";
    static constexpr int32_t kPartCount = static_cast<int32_t>(ShopAssortment::kPartCount);
    static constexpr int32_t kHotPage = 3;
    static constexpr int32_t kPageCount = 4;
    static constexpr int32_t kCategoryCount = 20;
    static constexpr int32_t kSubCategoryCount = 15;
    static constexpr int32_t kUnitCount = ShopCart::kUnitCount;
    static constexpr int32_t kMarkCount = 6;
    // The category that lists the goods bought lately.
    static constexpr int32_t kFavouritesCategory = 99;
    // Cell values: a colour or an element group over these.
    static constexpr int32_t kColorIdBase = 1000000;
    static constexpr int32_t kGroupIdBase = 2000000;
    // Goods of mark 0 are out of reach this many levels above the player's.
    static constexpr int32_t kReachLevels = 20;
    static constexpr const char* kCoinIcon = "#{ec}";
    // Money of both kinds.
    static constexpr int32_t kAllCoins = 0;

    ShopScreen();
    ~ShopScreen() override;

    void SelectPage(int32_t page);
    void SelectCategory(int32_t index);
    void SelectSubCategory(int32_t index);
    // The category tabs, the discount label and the sub-category buttons of the selected page; rebuilds the list.
    void RefreshCategories();
    void SelectUnit(int32_t unit);

    // Rebuilds the grid of the selected page; scroll and selected index stay while the category stays.
    void RefreshItemList();
    void FillGoodsList(const ShopGroup& group, uint16_t relatedId);
    void FillLooksList(const ShopGroup& group);
    void FillAbilitiesList(const ShopGroup& group);
    // Each gives the cell, or null, and the goods' shop mark (-1 for none).
    IntrusivePtr<GUIGridItem> MakeGoodsRow(uint16_t id, uint16_t relatedId, int32_t& mark);
    IntrusivePtr<GUIGridItem> MakeLookRow(uint16_t id, int32_t& mark);
    IntrusivePtr<GUIGridItem> MakeColorRow(uint8_t color, int32_t slot, int32_t& mark);
    IntrusivePtr<GUIGridItem> MakeAbilityRow(uint16_t id, int32_t& mark);

    // The money, the cart count and total, the referral text, the cart buttons and the usability labels.
    void UpdateSelection();
    // Adds or removes the selected cell's goods after the purchase checks; true when the cart changed.
    bool ChangeCart(bool add);
    void OnAddClicked();
    void OnRemoveClicked();
    static void OnOutfitWarningConfirmed();
    // The rented element the selected look would replace on the selected unit, 0 for none.
    uint16_t FindReplacedTimedLook() const;
    void OnCheckoutClicked();
    // The selected unit's figure from its own look with the preview's overrides, weapon, armour and pose.
    void RebuildPreview();
    // Turns the selected unit's figure one of eight steps.
    void RotatePreview(bool forward);
    // The selected unit's figure in its own look, without weapon and armour.
    void ResetPreview();
    int32_t GetPreviewDirection(int32_t unit) const { return m_poses[static_cast<size_t>(unit)][0]; }
    const IntrusivePtr<UnitFaceManager>& GetPreview(int32_t unit) const { return m_faceManagers[static_cast<size_t>(unit)]; }
    uint16_t GetPreviewArmour(int32_t unit) const { return m_previewArmours[static_cast<size_t>(unit)]; }
    uint16_t GetPreviewWeapon(int32_t unit) const { return m_previewWeapons[static_cast<size_t>(unit)]; }
    // Goods of every kind and changed look slots of every unit.
    int32_t GetCartCount() const;
    // The text of the first failed check of adding the goods at the price, empty when it may be added.
    std::string CheckPurchase(int32_t page, uint16_t id, int64_t price) const;
    // Price factors, discount ends, unlocks and free room from the shop bonuses; rebuilds the list and the money of
    // an open checkout.
    void UpdateDiscounts();
    bool IsUnlocked(int32_t page, int32_t id) const;
    // The game site's referral page for the player.
    void OnRefInfoClicked();
    // Below this level only goods some unit can use may be bought.
    static constexpr int16_t kFreeLevel = 6;
    // Ability clan conditions and the leader's rank.
    static constexpr int16_t kClanOut = -1;
    static constexpr int16_t kClanIn = 1;
    static constexpr int16_t kClanLeader = 2;
    static constexpr uint8_t kLeaderRank = 7;
    static constexpr int32_t kDirectionCount = 8;
    static constexpr int64_t kPermanentDays = 8000;
    static constexpr const char* kUsableMark = "#{!0xFF22FF22}#{btn_ok}";

    // A cell's price: its colour, the amount and the coin.
    std::string PriceText(int32_t price) const;

    // Sends the purchase (113), with the cart or empty, then asks for area -1. A sent cart stamps its goods as
    // favourites and is replaced by an empty one; false, with the cart kept and nothing more sent, when 113 fails.
    bool SubmitCart(bool withCart);
    // Leaves the shop without buying.
    void OnExitClicked();

    // The page, category and sub-category as the program starts.
    static void ResetSharedState();
    // The referral page of the site for the nick.
    static std::string BuildReferralAddress(const std::string& webSite, const std::string& nick);

    IntrusivePtr<GUIGrid> GetGrid(int32_t kind) const;
    IntrusivePtr<GUIComponent> GetFrame(int32_t kind) const;
    IntrusivePtr<GUIComponent> GetPageTab(int32_t page) const;
    IntrusivePtr<GUIComponent> GetCategoryTab(int32_t index) const;
    IntrusivePtr<GUIComponent> GetSubCategoryButton(int32_t index) const;
    IntrusivePtr<GUIComponent> GetUnitIcon(int32_t unit) const;
    const IntrusivePtr<ShopPart>& GetHotPart(int32_t part) const;
    int32_t GetSelectedUnit() const { return m_selectedUnit; }
    int64_t GetCartTotal() const { return m_cartTotal; }
    int32_t GetFreeRoom() const { return m_freeRoom; }
    int64_t GetDiscountEnd(int32_t page) const;
    bool IsModerator() const { return m_moderator; }
    bool IsHotPageShown() const { return m_hotPageShown; }
    uint16_t GetOwnedCount(uint16_t protoId) const;

    static inline int32_t selectedPage { -1 };
    static inline std::array<int32_t, kPageCount> selectedCategory {};
    static inline std::array<std::array<int32_t, kCategoryCount>, kPageCount> selectedSubCategory {};

    // What the player means to buy, for the own team's units.
    IntrusivePtr<ShopCart> cart;
    // The goods, looks and abilities pages' discount factors; 1 without a discount.
    std::array<float, ShopAssortment::kPartCount> priceFactors { 1.0f, 1.0f, 1.0f };

private:
    void CountOwnedItems();
    void CreateCart();
    void BindComponents();
    void BuildPageTabs();
    void SelectHotSource();
    void BuildHotTab();
    void BuildCategoryTabs();
    void BuildUnitIcons();
    void BuildGrids();
    void LoadFavourites();
    IntrusivePtr<GUIComponent> MakeTab(GUIComponent& parent, bool big, const Vector3& position, int32_t size,
        int32_t height, int32_t tag);
    void OnGridEvent(int32_t kind, int32_t event, int32_t index);
    // The selected cell of the effective page's grid, or null.
    IntrusivePtr<GUIGridItem> GetSelectedCell() const;
    void UpdateButtonStates();

    // The page whose goods are listed: the selected page, or on the hot page the part shown.
    int32_t GetEffectivePage() const;
    // The assortment part of a page, or on the hot page the hot part of a category.
    IntrusivePtr<ShopPart> GetListedPart(int32_t page, int32_t category) const;
    bool IsListable(const ShopGroup& group, const ShopPart* part, int32_t page, bool looks, int32_t gender) const;
    bool HasListableItem(const ShopGroup& group, const ShopPart* part, int32_t page) const;
    int32_t GetGenderCode() const;
    void UpdateDiscountLabel();
    void RefreshSubCategories(const ShopGroup* category, const ShopPart* part, int32_t page);

    // The price in its colour with the coin, and the badge of the mark where the cell's page shows badges (all but
    // the hot page); a cell is drawn while it shows.
    void AddPriceText(SceneNode& cell, const std::string& text, const Vector2& corner) const;
    void AddBadge(SceneNode& cell, int32_t mark, bool badged) const;
    void AddBasket(SceneNode& cell, const Vector3& position, int32_t count) const;
    // The price's colour markup: red when the cart and the price together cost more than the player has.
    std::string PricePrefix(int32_t price) const;
    // The goods page's entry of the id, through an index of the part's entries.
    IntrusivePtr<ShopItem> FindGoods(uint16_t id);
    const StatBonus* SelectedBonus() const;
    void ResetFonts();

    int16_t m_playerLevel { 1 };
    std::array<StatBonus, kUnitCount> m_unitBonuses {};
    std::array<int32_t, kPageCount> m_shownCategory {};
    std::array<std::array<int32_t, kCategoryCount>, kPageCount> m_shownSubCategory {};
    int32_t m_selectedUnit { 0 };
    bool m_unitChosen { false };
    std::array<IntrusivePtr<ShopPart>, ShopAssortment::kPartCount> m_hotParts;
    int32_t m_freeRoom { 0 };
    // Prices, totals and money are compared in 64 bits.
    int64_t m_cartTotal { 0 };
    IntrusivePtr<GUIComponent> m_addButton;
    IntrusivePtr<GUIComponent> m_removeButton;
    IntrusivePtr<GUIComponent> m_messageLabel;
    bool m_moderator { false };
    std::array<IntrusivePtr<GUIComponent>, ShopAssortment::kPartCount> m_frames;
    std::array<int64_t, ShopAssortment::kPartCount> m_discountEnds {};
    std::array<std::set<int64_t>, ShopAssortment::kPartCount> m_unlocked;
    std::map<uint16_t, uint16_t> m_ownedCounts;
    std::array<IntrusivePtr<GUIGrid>, ShopAssortment::kPartCount> m_grids;
    IntrusivePtr<GUIComponent> m_unitSelector;
    IntrusivePtr<GUIComponent> m_checkoutButton;
    IntrusivePtr<GUIComponent> m_cashLabel;
    IntrusivePtr<GUIComponent> m_inCartLabel;
    IntrusivePtr<GUIComponent> m_referralLabel;
    IntrusivePtr<GUIComponent> m_discountLabel;
    IntrusivePtr<GUIComponent> m_categoryLine;
    std::array<IntrusivePtr<GUIComponent>, kPageCount> m_pageTabs;
    std::array<IntrusivePtr<GUIComponent>, kUnitCount> m_unitIcons;
    std::array<IntrusivePtr<GUIComponent>, kCategoryCount> m_categoryTabs;
    std::array<IntrusivePtr<GUIComponent>, kSubCategoryCount> m_subCategoryButtons;
    std::array<IntrusivePtr<UnitFaceManager>, kUnitCount> m_faceManagers;
    std::array<IntrusivePtr<SceneNode>, kUnitCount> m_previewNodes;
    std::array<std::array<int32_t, 2>, kUnitCount> m_poses {};
    std::array<uint16_t, kUnitCount> m_previewWeapons {};
    std::array<uint16_t, kUnitCount> m_previewArmours {};
    std::array<std::array<uint16_t, ShopCart::kSlotCount>, kUnitCount> m_previewOverrides {};
    std::array<IntrusivePtr<GUIComponent>, kUnitCount> m_usabilityLabels;
    IntrusivePtr<GUIComponent> m_resetLookButton;
    bool m_hotPageShown { false };
    std::unordered_map<uint16_t, IntrusivePtr<ShopItem>> m_goodsIndex;
    const ShopPart* m_indexedPart { nullptr };
    size_t m_indexedCount { 0 };
    // The fonts of one list rebuild.
    IntrusivePtr<Font> m_priceFont;
    IntrusivePtr<Font> m_ownedFont;
};

// Creates the shop, pushes it and lets the incoming messages run again.
class SwitchToShopAction : public Action {
public:
    void Execute() override;
};

// Opens the shop through a fade, holding the incoming messages until it is there.
void SwitchToShopScreen();
