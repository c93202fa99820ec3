#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIComponent.h"
#include "gui/GUIGrid.h"
#include "gui/GUIScreen.h"
#include "model/lobby/MarketPage.h"
#include "rules/Stuff.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class GUIEditBox;
class GUITab;

// The storage item of the last sell attempt, with what the player chose for it.
struct PendingSale {
    IntrusivePtr<Stuff> stuff;
    int32_t price { 0 };
    int32_t auction { 0 };
    bool withPassword { false };
    std::string password;
};

// The players' market: a search tab (filter, results, offer details), a sell tab (storage items and own offers) and
// a deals tab (purchases and bids with their payment), shown only while the player has deals. Tab, filter and sort
// mode outlive the screen.
class MarketScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/marketscreen.xml";
    static constexpr const char* kTabSound = "/sound/tabsheet_changed.ogg";
    static constexpr const char* kSheetAppearsPath = "/-object/effect/gui/sheetappears.xml";
    static constexpr const char* kDefaultGuideAddress = "https://tarvex.example/guide/market";
    static constexpr int32_t kTabSearch = 0;
    static constexpr int32_t kTabSell = 1;
    static constexpr int32_t kTabDeals = 2;
    static constexpr int32_t kTabCount = 3;
    static constexpr int64_t kDealsRefreshMs = 60000;
    static constexpr int64_t kBlinkIntervalMs = 1000;
    static constexpr int64_t kBlinkLifetimeMs = 500;
    static constexpr int32_t kHighestSearchLevel = 50;
    // The searched levels move by this step.
    static constexpr int32_t kSearchLevelStep = 5;
    static constexpr int32_t kHighestSearchRank = 15;
    static constexpr int32_t kLowestSearchRank = 1;
    // Twelve item categories, one bit each from the lowest up.
    static constexpr int32_t kCategoryCount = 12;
    static constexpr uint32_t kCategoryBits = 0x0FFF;
    // A bid must top the current price by at least this much.
    static constexpr int64_t kBidStep = 100;
    static constexpr uint32_t kAuctionPriceColor = 0xFFFFFF22;
    static constexpr uint32_t kFixedPriceColor = 0xFFFFFFFF;
    // Selling needs an item of the market ticket's prototype in storage and a price in this range.
    static constexpr uint16_t kTicketProto = 102;
    static constexpr int32_t kLowestSalePrice = 100;
    static constexpr int32_t kHighestSalePrice = 99999;
    static constexpr int32_t kHighestDebugAmount = 99999;

    MarketScreen();
    ~MarketScreen() override;

    void ProcessInput() override;

    // The search button enabled again, the deals tab shown exactly while there are deals, the current tab rebuilt.
    void RefreshTabs();
    // The first shown tab from start on, wrapping; its page shows and the pages rebuild.
    void SelectTab(int32_t start);
    // Each rebuilds its page only while its tab is the current one.
    void RefreshBrowsePage();
    void RefreshSellPage();
    void RefreshDealsPage();
    // The filter panel that "filtertab" chooses, public or private, from the search filter; the search button
    // enabled when the filter can be sent.
    void RefreshFilterPanel();
    // Found count, page number and the page steps of the search page.
    void RefreshNavigation();
    // The selected lot with its price and what the player may do with it; a reset bid proposes the lowest bid.
    void RefreshInfoPanel(bool resetBid);
    // The sell frame with its note and neither panel.
    void ResetSellFrame();
    // The sale of the selected storage item: its title and picture, the auction and password boxes.
    void RefreshSellPanel();
    // The selected own offer: its bid, price, options, hours left and whether it can be taken back.
    void RefreshOwnOfferPanel();
    // The selected deal: its time left to pay and what the player may do with it.
    void RefreshDealPanel();

    IntrusivePtr<GUIComponent> GetTab(int32_t tab) const;
    IntrusivePtr<GUIComponent> GetPage(int32_t tab) const;
    IntrusivePtr<GUIGrid> GetStorageGrid() const { return m_storageGrid; }
    IntrusivePtr<GUIGrid> GetOwnOfferGrid() const { return m_ownOfferGrid; }
    IntrusivePtr<GUIGrid> GetBrowseGrid() const { return m_browseGrid; }
    IntrusivePtr<GUIGrid> GetDealGrid() const { return m_dealGrid; }
    int64_t GetLastDealsRefresh() const { return m_lastDealsRefresh; }
    const PendingSale& GetPendingSale() const { return m_pendingSale; }
    int32_t GetPageCount() const { return m_pageCount; }
    bool HasDebugPayment() const { return m_debug; }
    // The effect spawned when the deals tab last appeared; null before.
    IntrusivePtr<SceneNode> GetDealsTabEffect() const { return m_dealsTabEffect; }

    // The item id that the selected row of the grid holds; 0 without a selection.
    static int64_t GetSelectedItemId(const GUIGrid& grid);
    // The process-wide state as the program starts.
    static void ResetSharedState();

    static inline int32_t currentTab { kTabSearch };
    static inline int32_t filterTab { 0 };
    static inline int32_t sortMode { 2 };
    static inline MarketFilter searchFilter;
    static inline int64_t lastBlinkTime { 0 };
    static inline int32_t lastKey { 0 };
    // The first and last lot number of the browse page; both 0 for an empty page.
    static inline int32_t shownFirst = 0;
    static inline int32_t shownLast = 0;
    // The last search sent: a result page comes back without its private and modification choices.
    static inline MarketFilter sentQuery;
    // The market guide page that "help" opens.
    static inline std::string guideAddress { kDefaultGuideAddress };

private:
    void BindTabs();
    void OnTab(const IntrusivePtr<GUIComponent>& button);
    void FindComponents();
    IntrusivePtr<GUIGrid> MakeGrid(
        const IntrusivePtr<GUIComponent>& page, const char* holder, int32_t columns, int32_t rows, float cellWidth);
    void BuildGrids();
    void BindFilterTab();
    void OnHelp();
    static void OnFilterTab(const IntrusivePtr<GUITab>& tab, int32_t index);
    bool IsTabShown(int32_t tab) const;
    void BindSearchTab();
    void BindFilterButtons();
    void OnFilterButton(const GUIComponent& button);
    void OnTypeRightClick(const GUIComponent& button);
    void OnSearch();
    void OnNavigate(GUIComponent& button);
    void OnSort(const GUIComponent& button);
    void OnBrowseGrid();
    void OnOfferPriceChanged();
    void OnBuy();
    void OnOffer();
    void RefreshPublicFilter();
    void BindSellTab();
    void OnToggleAuction();
    void OnTogglePassword();
    void OnSell();
    static void OnSellConfirmed(GUIScreen& popup);
    void OnRemoveOffer();
    static void OnRemoveConfirmed(GUIScreen& popup);
    IntrusivePtr<SceneNode> MakeOwnOfferCell(const MarketItem& offer) const;
    void RebuildStorageGrid();
    void RebuildOwnOfferGrid();
    // The arttitle and articon of the frame show the item.
    void ShowItemInFrame(const IntrusivePtr<GUIComponent>& frame, const IntrusivePtr<Stuff>& item);
    IntrusivePtr<Stuff> GetSelectedStorageItem() const;
    IntrusivePtr<MarketItem> GetSelectedOwnOffer() const;
    void BindDealsTab();
    // Deal data copied into the search results of the same items; true when one was.
    bool MergeDealsIntoResults();
    IntrusivePtr<SceneNode> MakeDealCell(const MarketItem& deal) const;
    IntrusivePtr<MarketItem> GetSelectedDeal() const;
    void OnPay();
    void OnDiscardDeal();
    static void OnDiscardConfirmed(GUIScreen& popup);
    // The command for the item that the question was about, while the market is open.
    static void SendForAskedItem(GUIScreen& popup, bool (*send)(int64_t itemId));
    void OnDebugPay();
    IntrusivePtr<SceneNode> MakeBrowseCell(const MarketItem& offer) const;
    using CellMaker = IntrusivePtr<SceneNode> (MarketScreen::*)(const MarketItem&) const;
    // The grid refilled with a cell of each offer, its scroll kept; the selection follows the selected item when
    // asked, else none stays.
    void FillOfferGrid(GUIGrid& grid, const std::vector<IntrusivePtr<MarketItem>>& offers, CellMaker makeCell,
        bool followSelection) const;
    // The lot of the selected result row on the search page; null without one.
    IntrusivePtr<MarketItem> GetSelectedOffer() const;
    int64_t ReadBid() const;
    void ShowSheetAppears(const GUIComponent& button);
    void BlinkDealsTab(int64_t now);
    void CycleTabsByKeyboard();

    std::array<IntrusivePtr<GUIComponent>, kTabCount> m_tabs;
    std::array<IntrusivePtr<GUIComponent>, kTabCount> m_pages;
    IntrusivePtr<GUIComponent> m_sellFrame;
    IntrusivePtr<GUIComponent> m_sellPanel;
    IntrusivePtr<GUIComponent> m_sellButton;
    IntrusivePtr<GUIComponent> m_sellRemovePanel;
    IntrusivePtr<GUIComponent> m_sellRemoveButton;
    IntrusivePtr<GUIComponent> m_auctionCheck;
    IntrusivePtr<GUIComponent> m_passwordCheck;
    IntrusivePtr<GUIEditBox> m_sellPrice;
    IntrusivePtr<GUIEditBox> m_sellPassword;
    IntrusivePtr<GUIEditBox> m_offerPrice;
    IntrusivePtr<GUIEditBox> m_filterPassword;
    IntrusivePtr<GUIComponent> m_filterPublic;
    IntrusivePtr<GUIComponent> m_filterPrivate;
    IntrusivePtr<GUIComponent> m_searchButton;
    IntrusivePtr<GUIComponent> m_infoPanel;
    IntrusivePtr<GUIComponent> m_navPanel;
    IntrusivePtr<GUIComponent> m_dealPanel;
    IntrusivePtr<GUIGrid> m_storageGrid;
    IntrusivePtr<GUIGrid> m_ownOfferGrid;
    IntrusivePtr<GUIGrid> m_browseGrid;
    IntrusivePtr<GUIGrid> m_dealGrid;
    IntrusivePtr<GUITab> m_filterTab;
    bool m_debug { false };
    PendingSale m_pendingSale;
    int32_t m_pageCount { 1 };
    int64_t m_lastDealsRefresh { 0 };
    IntrusivePtr<SceneNode> m_dealsTabEffect;
    bool m_proposingBid { false };
    // A rebuild of the sell tab leaves the sell frame as it is.
    bool m_rebuildingSellPage { false };
};
