/*
 * Runs the search tab of the market screen, from filter clicks to buying or bidding on a found
 * lot. Filter buttons edit searchFilter, OnSearch sends a query, and RefreshBrowsePage draws the
 * result held in GameClient's marketRecord as a grid, a navigation bar and an info panel. The
 * handlers mostly change state and then call a Refresh method, which derives captions, visibility
 * and enabled states from that state again. Paging works on the result page's own filter instead
 * of searchFilter, so edits in the filter panel do not mix into the pages of an earlier search.
 */
#include "screens/commerce/MarketScreen.h"

#include "client/GameClient.h"
#include "core/util/NumberParsing.h"
#include "gui/FormatText.h"
#include "gui/GUIEditBox.h"
#include "gui/GUITab.h"
#include "gui/LanguageResources.h"
#include "model/lobby/Player.h"
#include "rules/GameRules.h"
#include "rules/ModificationSet.h"
#include "screens/commerce/MarketCells.h"
#include "screens/commerce/MarketCommands.h"
#include "screens/commerce/MarketOfferOrder.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// Parent tags of the filter buttons.
constexpr int64_t kGroupCategory = 0;
constexpr int64_t kGroupLevel = 1;
constexpr int64_t kGroupRank = 2;
constexpr int64_t kGroupModification = 3;
constexpr int32_t kLevelLowest = 0;
constexpr int32_t kLevelHighest = MarketScreen::kHighestSearchLevel;
constexpr int32_t kRankLowest = MarketScreen::kLowestSearchRank;
constexpr int32_t kRankHighest = MarketScreen::kHighestSearchRank;
constexpr int32_t kModificationFirst = 1;
constexpr int32_t kModificationLast = ModificationSet::kLastId;

// The order is fixed: entry i belongs to the button "type" plus (i + 1) and to bit i of
// searchFilter.type. The array length is kCategoryCount, so raising that count without adding an
// icon would leave a null pointer that RefreshPublicFilter appends to a string.
constexpr std::array<const char*, MarketScreen::kCategoryCount> kCategoryIcons = { "#{*-28}#{market_melee}",
    "#{*-28}#{market_pistol}", "#{*-28}#{market_shotgun}", "#{*-28}#{market_submachinegun}", "#{*-28}#{market_assaultrifle}",
    "#{*-28}#{market_sniperrifle}", "#{*-28}#{market_rocketlauncher}", "#{*-28}#{market_heavygun}", "#{*-25}#{market_armor}",
    "#{*-28}#{market_optic}", "#{*-27}#{market_medikit}", "#{*-27}#{market_bodypart}" };
// Index 0 is the unchecked box and index 1 the checked one, as RefreshPublicFilter picks them.
constexpr std::array<const char*, 2> kCategoryBoxes = { "#{checkbox}", "#{checkbox2}" };
constexpr const char* kModificationColor = "#{!0xFFFFFF00}";
constexpr const char* kModificationKeyPrefix = "stuff.modification_";
constexpr const char* kLevelKey = "market.filter_level";
constexpr const char* kRankKey = "market.filter_rank";
constexpr const char* kAnyModificationKey = "market.filter_mod";
constexpr const char* kFoundKey = "market.found";
constexpr const char* kOwnKey = "market.err_own";
constexpr const char* kBoughtKey = "market.err_buy";
constexpr const char* kOfferedKey = "market.err_offered";
constexpr const char* kNoMoneyKey = "market.err_nomoney";
constexpr const char* kAuctionInfoKey = "market.offerinfo";
constexpr const char* kFixedPriceInfoKey = "market.buyinfo";
constexpr const char* kInfoStartPriceGrey = "#{!0xFF999999}";
constexpr const char* kOwnMark = "btn_ok";

constexpr float kPriceY = 15.0f;
// The picture a little above the middle: the count label at its lower right corner then stands clear of the price
// under it.
constexpr float kCellIconY = -8.0f;
constexpr float kPriceRight = 65.0f;
const Vector3 kCellMark { -50.0f, -20.0f, -1.0f };
const Vector3 kInfoMark { 147.0f, 20.0f, -1.0f };
constexpr float kPriceZ = -1.0f;
constexpr int32_t kNoAlignment = -1;

// These names only serve to find the buttons. What a click does is decided by the button's tag in
// StepRange, so layout names and tags have to agree.
constexpr std::array<const char*, 4> kStepButtons = { "decbutton1", "incbutton1", "decbutton2", "incbutton2" };
constexpr std::array<const char*, 3> kModificationButtons = { "value", "decbutton1", "incbutton1" };
constexpr std::array<const char*, 3> kNavigationButtons = { "navprev", "navnext", "navapply" };

// The lowest and highest value of a bound, "low - high" when they differ.
std::string RangeText(const char* key, int32_t low, int32_t high)
{
    std::string text = Text(key) + std::to_string(low);
    if (high != low)
        text += " - " + std::to_string(high);
    return text;
}

// A step of one bound of a range that never crosses the other bound nor leaves lowest..highest.
void StepRange(uint8_t& low, uint8_t& high, int64_t tag, int32_t step, int32_t lowest, int32_t highest)
{
    // Tags 1 and -1 move the low bound, 2 and -2 the high one, and another tag changes nothing.
    // The sum is made in 32 bits and clamped before it is narrowed: low 0 with step -1 gives -1
    // and then 0, where a byte would wrap to 255. With low 10, high 15 and step 10, the sum 20 is
    // cut to 15. The clamp needs lowest <= low <= high <= highest on entry, and keeps it so.
    if (tag == 1 || tag == -1)
        low = static_cast<uint8_t>(std::clamp<int32_t>(low + step, lowest, high));
    else if (tag == 2 || tag == -2)
        high = static_cast<uint8_t>(std::clamp<int32_t>(high + step, low, highest));
}

// Tag 0 switches the modification filter on or off and leaves the chosen id alone. Tags 1 and -1
// step through the ids in a ring, and other tags are ignored.
void StepModification(MarketFilter& filter, int64_t tag)
{
    if (tag == 0) {
        filter.modFilter = !filter.modFilter;
        return;
    }
    if (tag != 1 && tag != -1)
        return;
    // Kept in 32 bits until the range is checked: from id 1 a step of -1 gives 0, which is below
    // kModificationFirst and so becomes kModificationLast.
    const int32_t next = filter.modification + static_cast<int32_t>(tag);
    if (next < kModificationFirst)
        filter.modification = kModificationLast;
    else if (next > kModificationLast)
        filter.modification = kModificationFirst;
    else
        filter.modification = static_cast<uint8_t>(next);
}

// A bid of 0 stands for no bid, and the price is then shown alone. Otherwise the bid is shown
// together with the starting price in grey.
std::string PriceCaption(const MarketItem& offer)
{
    if (offer.bid == 0)
        return std::to_string(offer.price) + kMarketMoney;
    return BidOverPriceText(offer.bid, offer.price, kInfoStartPriceGrey);
}

// "btn_ok" on the player's own lot, "auction" on an auction, none on another fixed price.
IntrusivePtr<SceneNode> MakeOfferMark(const MarketItem& offer, const Vector3& at)
{
    // Ownership is tested first, so the player's own auction carries the "btn_ok" mark and not the
    // auction mark.
    const char* name = GameClient::Instance()->IsOnMarket(offer.GetItemId()) ? kOwnMark
        : offer.auction                                                        ? kMarketAuctionMark
                                                                               : nullptr;
    return name ? MakeMarketMark(name, at) : nullptr;
}

// Returns the first reason that keeps the player from taking the offer, or an empty string if
// there is none. RefreshInfoPanel relies on the empty string to decide whether the buying controls
// appear, so each reason needs a text that is not empty.
std::string ErrorText(const MarketItem& offer, bool own)
{
    if (own)
        return Text(kOwnKey);
    const IntrusivePtr<MarketPage>& deals = GameClient::Instance()->marketPage2;
    // A lot that is also on marketPage2 is one the player already has a deal on: a non-zero
    // boughtTime selects the bought text, zero the offered text.
    if (IntrusivePtr<MarketItem> deal = deals ? deals->FindItem(offer.GetItemId()) : nullptr)
        return Text(deal->boughtTime != 0 ? kBoughtKey : kOfferedKey);
    const IntrusivePtr<Player>& player = GameClient::Instance()->ownPlayer;
    // Without a player object the coins count as 0, so a positive market_tax leads to the no-money
    // text.
    const int64_t coins = player ? player->GetCoins(0) : 0;
    if (coins < GameRules::Instance()->market_tax)
        return Text(kNoMoneyKey);
    return std::string();
}

// The lowest bid an offer takes, in 64 bits so that a price near the top of the range cannot wrap.
int64_t LowestBid(const MarketItem& offer)
{
    return static_cast<int64_t>(offer.GetCurrentPrice()) + MarketScreen::kBidStep;
}

bool IsBidAccepted(int64_t bid, const MarketItem& offer)
{
    // The upper limit matters because OnOffer narrows the bid to 32 bits before sending it. If the
    // lowest bid itself lies above that limit, no bid is accepted.
    return bid >= LowestBid(offer) && bid <= std::numeric_limits<int32_t>::max();
}

}

// Connects the widgets of the tab to their handlers. The lambdas hold a bare this, so the widgets
// must not raise events once the screen is gone. Member widgets are tested for null first, and one
// that is absent simply gets no handler.
void MarketScreen::BindSearchTab()
{
    BindFilterButtons();
    // Each change of the password runs the panel refresh, which copies the text into searchFilter
    // and enables the search button once something other than blanks is there.
    if (m_filterPassword)
        m_filterPassword->SetHandler(GUIComponent::kChange, [this](const IntrusivePtr<GUIEditBox>&) {
            RefreshFilterPanel();
        });
    SetHandler("searchbutton", GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) {
        OnSearch();
    });
    for (const char* name : { "sort1", "sort2" }) {
        SetHandler(name, GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>& button, int32_t, int32_t) {
            if (button)
                OnSort(*button);
        });
    }
    for (const char* name : kNavigationButtons) {
        if (IntrusivePtr<GUIComponent> button = m_navPanel ? m_navPanel->FindChild(name, true) : nullptr)
            button->SetHandler(GUIComponent::kClick,
                [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) { OnNavigate(*clicked); });
    }
    if (m_infoPanel) {
        if (IntrusivePtr<GUIComponent> buy = m_infoPanel->FindChild("buybutton", true))
            buy->SetHandler(GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnBuy(); });
        if (IntrusivePtr<GUIComponent> offer = m_infoPanel->FindChild("offerbutton", true))
            offer->SetHandler(
                GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnOffer(); });
    }
    if (m_offerPrice)
        m_offerPrice->SetHandler(GUIComponent::kChange, [this](const IntrusivePtr<GUIEditBox>&) { OnOfferPriceChanged(); });
    // Both events lead to the same handler, so the info panel follows the selection whichever of
    // them the grid raises.
    if (m_browseGrid) {
        for (int32_t event : { GUIComponent::kClick, GUIComponent::kChange })
            m_browseGrid->SetHandler(event, [this](const IntrusivePtr<GUIGrid>&, int32_t) { OnBrowseGrid(); });
    }
}

void MarketScreen::BindFilterButtons()
{
    if (!m_filterPublic)
        return;
    // One handler serves the filter buttons of all groups. OnFilterButton tells them apart by the
    // parent's tag and the button's own tag, so a button moved under another parent changes its
    // meaning.
    auto onClick = [this](const IntrusivePtr<GUIComponent>& button, int32_t, int32_t) { OnFilterButton(*button); };
    for (int32_t category = 1; category <= kCategoryCount; ++category) {
        IntrusivePtr<GUIComponent> button = m_filterPublic->FindChild("type" + std::to_string(category), true);
        if (!button)
            continue;
        button->SetHandler(GUIComponent::kClick, onClick);
        button->SetHandler(GUIComponent::kRightClick,
            [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) { OnTypeRightClick(*clicked); });
    }
    for (const char* groupName : { "filter_level", "filter_rank", "filter_mod" }) {
        IntrusivePtr<GUIComponent> group = m_filterPublic->FindChild(groupName, true);
        if (!group)
            continue;
        const bool modification = group->GetTag() == kGroupModification;
        const auto bind = [&](const char* name) {
            // The level and rank groups use the same button names, so the search starts at the
            // group; from the whole panel it could find the other group's button.
            if (IntrusivePtr<GUIComponent> button = group->FindChild(name, false))
                button->SetHandler(GUIComponent::kClick, onClick);
        };
        if (modification)
            std::ranges::for_each(kModificationButtons, bind);
        else
            std::ranges::for_each(kStepButtons, bind);
    }
}

// Brings searchFilter and the panel in line with the selected filter tab: 0 is the public search,
// 1 the private one. It reads widgets as well as writing them, so it has to run after a change of
// tab or password for the next query to see it.
void MarketScreen::RefreshFilterPanel()
{
    if (m_filterTab)
        filterTab = m_filterTab->GetSelected();
    SetShown(m_filterPublic, filterTab == 0);
    SetShown(m_filterPrivate, filterTab == 1);
    searchFilter.privateSearch = filterTab == 1;
    // The password is read only while the private tab is open. On the public tab the last one
    // stays in searchFilter, and privateSearch tells which kind of search is meant.
    if (filterTab == 1 && m_filterPassword)
        searchFilter.password = TrimBlanks(m_filterPassword->GetText(false, true));
    if (filterTab == 0)
        RefreshPublicFilter();
    // A public search needs at least one category bit, a private one a password that is not empty
    // after trimming. With any other tab index the button stays disabled.
    const bool ready = filterTab == 0 ? (searchFilter.type & kCategoryBits) != 0
                                      : filterTab == 1 && !searchFilter.password.empty();
    if (m_searchButton)
        m_searchButton->SetEnabled(ready);
}

void MarketScreen::RefreshPublicFilter()
{
    if (!m_filterPublic)
        return;
    for (int32_t category = 1; category <= kCategoryCount; ++category) {
        // Category 3 tests 1 << 2, which is 4. The tag of button "type3" must hold the same value,
        // because OnFilterButton flips the bits of the tag and this line reads them back by
        // position.
        const bool checked = (searchFilter.type & (1u << (category - 1))) != 0;
        SetCaptionOf(m_filterPublic->FindChild("type" + std::to_string(category), true),
            std::string(kCategoryBoxes[checked ? 1 : 0]) + kCategoryIcons[static_cast<size_t>(category - 1)]);
    }
    SetCaptionOf(m_filterPublic->FindChild("filter_level", true),
        RangeText(kLevelKey, searchFilter.levelMin, searchFilter.levelMax));
    SetCaptionOf(m_filterPublic->FindChild("filter_rank", true),
        RangeText(kRankKey, searchFilter.rankMin, searchFilter.rankMax));
    IntrusivePtr<GUIComponent> group = m_filterPublic->FindChild("filter_mod", true);
    if (!group)
        return;
    const bool enabled = searchFilter.modFilter;
    SetCaptionOf(group->FindChild("value", false), kMarketOptionBoxes[enabled ? 1 : 0]);
    // The step buttons are shown only while the filter is on. Switching it off keeps the id, so
    // switching it on again returns to the same modification.
    SetShown(group->FindChild("incbutton1", false), enabled);
    SetShown(group->FindChild("decbutton1", false), enabled);
    group->SetCaption(kModificationColor
        + (enabled ? Text(kModificationKeyPrefix + std::string(ModificationSet::GetWord(searchFilter.modification)))
                   : Text(kAnyModificationKey)));
}

// The parent's tag selects the part of the filter and the button's own tag the change to it. A
// button without a parent, or with an unknown group, leaves the filter and the panel untouched.
void MarketScreen::OnFilterButton(const GUIComponent& button)
{
    const GUIComponent* parent = button.GetParent();
    const int64_t group = parent ? parent->GetTag() : -1;
    const auto tag = static_cast<int16_t>(button.GetTag());
    // A tag of 0 gives -1 here without harm to the ranges, since StepRange ignores that tag.
    // StepModification gets the tag itself, where 0 is the on/off switch.
    const int32_t direction = tag > 0 ? 1 : -1;
    switch (group) {
    case kGroupCategory: {
        // The step through uint16_t prevents sign extension: a tag with only bit 15 set is -32768
        // as int16_t, and becomes 0x8000 instead of 0xFFFF8000.
        const auto bits = static_cast<uint32_t>(static_cast<uint16_t>(tag));
        if ((searchFilter.type & bits) != 0)
            searchFilter.type &= ~bits;
        else
            searchFilter.type |= bits;
        break;
    }
    case kGroupLevel:
        StepRange(searchFilter.levelMin, searchFilter.levelMax, tag, direction * kSearchLevelStep, kLevelLowest,
            kLevelHighest);
        break;
    case kGroupRank:
        StepRange(searchFilter.rankMin, searchFilter.rankMax, tag, direction, kRankLowest, kRankHighest);
        break;
    case kGroupModification:
        StepModification(searchFilter, tag);
        break;
    default:
        return;
    }
    RefreshFilterPanel();
}

// Right-clicking an unchecked category selects it alone; right-clicking a checked one selects the
// others without it. With type 3 and a button tag of 4, the first click leaves 4 and a second
// gives kCategoryBits without 4.
void MarketScreen::OnTypeRightClick(const GUIComponent& button)
{
    const auto bits = static_cast<uint32_t>(static_cast<uint16_t>(button.GetTag()));
    if ((searchFilter.type & bits) != 0)
        searchFilter.type = kCategoryBits & ~bits;
    else
        searchFilter.type = bits;
    RefreshFilterPanel();
}

void MarketScreen::OnSearch()
{
    // Disabled before sending, so that a second click does not repeat the query.
    // RefreshFilterPanel enables the button again when the filter allows a search.
    if (m_searchButton)
        m_searchButton->SetEnabled(false);
    SendMarketQuery();
}

// Shows the counts and the page position of the current result, or hides the bar when there is
// none. It also sets m_pageCount, which OnNavigate uses as its limit, so it must have run for the
// page on show.
void MarketScreen::RefreshNavigation()
{
    const IntrusivePtr<MarketPage>& page = GameClient::Instance()->marketRecord;
    SetShown(m_navPanel, page != nullptr);
    if (!page || !m_navPanel)
        return;
    SetCaptionOf(m_navPanel->FindChild("searchresult", true),
        FormatText(Text(kFoundKey), { page->found, page->total, shownFirst, shownLast }));
    const int64_t found = page->found;
    // Rounds up, and counts an empty result as one page. If a page held 20 lots, 41 found lots
    // would give (41 + 19) / 20 = 3 pages. The sum is made in 64 bits, so a large count cannot
    // overflow it.
    m_pageCount = found <= 0 ? 1 : static_cast<int32_t>((found + MarketPage::kLotsPerPage - 1) / MarketPage::kLotsPerPage);
    // Pages count from 0 in the filter and from 1 in the caption. A result without a filter is
    // taken as the first page.
    const int64_t current = page->filter ? page->filter->page : 0;
    SetCaptionOf(m_navPanel->FindChild("searchpage", true),
        std::to_string(current + 1) + " / " + std::to_string(m_pageCount));
    IntrusivePtr<GUIComponent> previous = m_navPanel->FindChild("navprev", true);
    IntrusivePtr<GUIComponent> next = m_navPanel->FindChild("navnext", true);
    if (next)
        next->SetEnabled(current < m_pageCount - 1);
    if (previous)
        previous->SetEnabled(current > 0);
    const bool paged = m_pageCount > 1;
    SetShown(previous, paged);
    SetShown(next, paged);
    SetShown(m_navPanel->FindChild("searchpage", true), paged);
}

// A button with a non-zero tag only moves the page number and shows the apply button; the button
// with tag 0 sends the query. The player can thus step over several pages at the cost of one
// query.
void MarketScreen::OnNavigate(GUIComponent& button)
{
    const IntrusivePtr<MarketPage>& page = GameClient::Instance()->marketRecord;
    if (!page || !page->filter)
        return;
    MarketFilter& filter = *page->filter;
    const int64_t step = button.GetTag();
    if (step != 0) {
        // From page 0 a step of -1 gives -1 and is dropped, as is a step to m_pageCount, since the
        // last page is m_pageCount - 1.
        const int64_t target = static_cast<int64_t>(filter.page) + static_cast<int32_t>(step);
        if (target < 0 || target >= m_pageCount)
            return;
        SetShown(m_navPanel ? m_navPanel->FindChild("navapply", true) : nullptr, true);
        // Written into the result's own filter, so the bar already shows the target page while the
        // grid still holds the lots of the old one.
        filter.page = static_cast<int32_t>(target);
        RefreshNavigation();
        return;
    }
    button.SetVisible(false);
    // The server's echo lacks the private and modification choices: the page's own query restores them.
    filter.privateSearch = sentQuery.privateSearch;
    if (sentQuery.privateSearch)
        filter.password = sentQuery.password;
    filter.modFilter = sentQuery.modFilter;
    if (sentQuery.modFilter)
        filter.modification = sentQuery.modification;
    // Sends the filter of the result on show, so paging stays within that search even if the
    // filter panel was changed since.
    SendMarketQuery(&filter);
}

// The tag is the sort mode. Sorting rearranges the lots already received and sends no query.
void MarketScreen::OnSort(const GUIComponent& button)
{
    sortMode = static_cast<int32_t>(button.GetTag());
    RefreshBrowsePage();
}

// Redraws the whole tab from the current result, and does nothing while another tab is open. The
// grid comes first because the info panel reads its selection.
void MarketScreen::RefreshBrowsePage()
{
    if (currentTab != kTabSearch)
        return;
    if (m_browseGrid) {
        FillOfferGrid(*m_browseGrid, SortMarketOffers(GameClient::Instance()->marketRecord.Get(), sortMode),
            &MarketScreen::MakeBrowseCell, true);
    }
    RefreshFilterPanel();
    RefreshNavigation();
    RefreshInfoPanel(true);
}

IntrusivePtr<SceneNode> MarketScreen::MakeBrowseCell(const MarketItem& offer) const
{
    auto cell = MakeCounted<SceneNode>();
    if (IntrusivePtr<SceneNode> icon = MakeMarketItemIcon(offer.stuff)) {
        icon->SetPosition(0, kCellIconY, 0);
        cell->Attach(icon);
    }
    IntrusivePtr<SceneNode> price = MakeMarketText(std::to_string(offer.bid != 0 ? offer.bid : offer.price) + kMarketMoney,
        offer.auction ? kAuctionPriceColor : kFixedPriceColor);
    price->SetPosition(0, kPriceY, kPriceZ);
    // Aligned by its right edge, so the price ends at the same place however many digits it has.
    price->AlignAt(Vector2(kPriceRight, 0), SceneNode::kAlignRight, kNoAlignment, false);
    cell->Attach(price);
    if (IntrusivePtr<SceneNode> mark = MakeOfferMark(offer, kCellMark))
        cell->Attach(mark);
    return cell;
}

// Finds the offer by the item id of the selected cell and not by its position, because the grid is
// sorted and the page is not. The result can be null, also for a selected cell whose item is no
// longer on the page, so callers have to test it.
IntrusivePtr<MarketItem> MarketScreen::GetSelectedOffer() const
{
    const IntrusivePtr<MarketPage>& page = GameClient::Instance()->marketRecord;
    if (!page || !m_browseGrid || !m_browseGrid->IsValidIndex(m_browseGrid->GetSelected()))
        return nullptr;
    return page->FindItem(GetSelectedItemId(*m_browseGrid));
}

int64_t MarketScreen::ReadBid() const
{
    return m_offerPrice ? StringToInt64(m_offerPrice->GetText(false, true)) : 0;
}

void MarketScreen::OnBrowseGrid()
{
    RefreshInfoPanel(true);
}

// Typing refreshes the panel without resetting the bid, which would overwrite the player's input.
// The flag skips changes that RefreshInfoPanel makes to the box itself.
void MarketScreen::OnOfferPriceChanged()
{
    if (!m_proposingBid)
        RefreshInfoPanel(false);
}

// Rebuilds the panel for the selected offer. It is hidden first, so an early return for a missing
// offer leaves no old data on show. With resetBid the bid box of an auction is filled with the
// lowest accepted bid; without it the typed text stays.
void MarketScreen::RefreshInfoPanel(bool resetBid)
{
    SetShown(m_infoPanel, false);
    IntrusivePtr<MarketItem> offer = GetSelectedOffer();
    if (!m_infoPanel || !offer || !offer->stuff)
        return;
    const bool own = GameClient::Instance()->IsOnMarket(offer->GetItemId());
    m_infoPanel->SetVisible(true);
    const auto child = [this](const char* name) { return m_infoPanel->FindChild(name, true); };
    SetCaptionOf(child("buyprice"), PriceCaption(*offer));
    if (resetBid && offer->auction && m_offerPrice) {
        // The flag must surround SetText: a change event raised by it would otherwise re-enter
        // this method through OnOfferPriceChanged.
        m_proposingBid = true;
        m_offerPrice->SetText(std::to_string(LowestBid(*offer)));
        m_proposingBid = false;
    }
    const std::string error = ErrorText(*offer, own);
    const bool free = error.empty();
    IntrusivePtr<GUIComponent> errorLabel = child("buyerror");
    SetCaptionOf(errorLabel, error);
    SetShown(errorLabel, !free);
    IntrusivePtr<GUIComponent> info = child("buyinfo");
    SetCaptionOf(info, Text(offer->auction ? kAuctionInfoKey : kFixedPriceInfoKey));
    SetShown(info, free);
    // The buy button belongs to fixed prices and the offer panel to auctions, so at most one of
    // them is visible, and neither when there is an error text.
    SetShown(child("buybutton"), free && !offer->auction);
    SetShown(child("offerpanel"), free && offer->auction);
    if (offer->auction) {
        if (IntrusivePtr<GUIComponent> button = child("offerbutton"))
            button->SetEnabled(IsBidAccepted(ReadBid(), *offer));
    }
    IntrusivePtr<GUIComponent> icon = child("buyicon");
    if (!icon)
        return;
    icon->SetHint(MarketItemHint(offer->stuff));
    auto picture = MakeCounted<SceneNode>();
    if (IntrusivePtr<SceneNode> itemIcon = MakeMarketItemIcon(offer->stuff))
        picture->Attach(itemIcon);
    if (IntrusivePtr<SceneNode> mark = MakeOfferMark(*offer, kInfoMark))
        picture->Attach(mark);
    ShowMarketPicture(*icon, picture, GetLayer());
}

// Takes the selection afresh at the click and leaves out the player's own lots, so the request
// does not depend on what the panel last showed.
void MarketScreen::OnBuy()
{
    IntrusivePtr<MarketItem> offer = GetSelectedOffer();
    if (offer && offer->stuff && !GameClient::Instance()->IsOnMarket(offer->GetItemId()))
        SendMarketBuy(offer->GetItemId());
}

void MarketScreen::OnOffer()
{
    IntrusivePtr<MarketItem> offer = GetSelectedOffer();
    if (!offer || !offer->stuff || !offer->auction)
        return;
    // Parsed and tested again with the rule that enables the button. The cast to 32 bits below
    // relies on this test.
    const int64_t bid = ReadBid();
    if (!IsBidAccepted(bid, *offer))
        return;
    SendMarketOffer(offer->GetItemId(), static_cast<int32_t>(bid));
    // Keeps a second click from sending the same bid again. The next RefreshInfoPanel decides anew
    // whether the button is enabled.
    if (IntrusivePtr<GUIComponent> button = m_infoPanel ? m_infoPanel->FindChild("offerbutton", true) : nullptr)
        button->SetEnabled(false);
}
