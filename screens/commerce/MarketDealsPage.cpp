/*
 * Runs the deals tab of the market: it lists the lots of marketPage2, shows the selected one in a
 * panel and sends what the player decides about it. RefreshDealsPage drives the page: it first
 * copies deal data into the search results, then refills the grid and last the panel, which
 * depends on the grid's selection. The text and mark helpers work from the lot and the clock at
 * the moment they are called. The button handlers look the selection up again at each click
 * instead of keeping a deal, and discarding carries the item id through a confirm popup.
 */
#include "screens/commerce/MarketScreen.h"

#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "core/app/ShellOpen.h"
#include "core/util/FileTime.h"
#include "core/util/NumberParsing.h"
#include "core/util/file/memoryfile/MemoryFile.h"
#include "gui/FormatText.h"
#include "gui/GUIEditBox.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "model/lobby/Player.h"
#include "model/world/GameContainer.h"
#include "rules/GameRules.h"
#include "screens/commerce/MarketCells.h"
#include "screens/commerce/MarketCommands.h"
#include "screens/commerce/MarketOfferOrder.h"

namespace {

constexpr const char* kTakeItemKey = "market.buy_takestuff";
constexpr const char* kRechargeKey = "Screen.Shop.Recharge";
constexpr const char* kShopLockedKey = "Screen.Main.ShopLocked";
constexpr const char* kBiddingKey = "market.buy1";
constexpr const char* kPayingKey = "market.buy2";
constexpr const char* kPaidKey = "market.buy3";
constexpr const char* kWantDiscardKey = "market.wantbuydiscard";
constexpr const char* kCoveredColor = "#{!0xFF00FF00}";
constexpr const char* kCoveredMark = "btn_ok";
constexpr const char* kUnpaidMark = "warning";
constexpr uint32_t kDealTextColor = 0xFFFFFF22;
// File times count units of 100 nanoseconds, so 60 seconds are 60 * 10,000,000 units.
constexpr int64_t kFileTimeMinute = 600'000'000;
constexpr int64_t kDealMinutesPerHour = 60;

const Vector3 kDealIcon { -55.0f, 0.0f, 0.0f };
const Vector2 kDealPriceCorner { 120.0f, -32.0f };
const Vector3 kDealMark { 105.0f, 17.0f, -1.0f };

// A concluded deal shows what is paid against what is due: 300 paid of 500 gives "300 / 500" and
// the money suffix, coloured once the price is covered. Before that the lot shows its plain price,
// or the bid with the price when somebody has bid.
std::string DealPriceText(const MarketItem& deal)
{
    if (deal.boughtTime != 0) {
        // The brackets are needed because + binds tighter than ?:, which would otherwise take the
        // whole sum as its last operand.
        return (deal.IsPriceCovered() ? kCoveredColor : "") + std::to_string(deal.paid) + " / "
            + std::to_string(deal.GetCurrentPrice()) + kMarketMoney;
    }
    if (deal.bid == 0)
        return std::to_string(deal.price) + kMarketMoney;
    return BidOverPriceText(deal.bid, deal.price, kMarketListGrey);
}

const char* DealMarkName(const MarketItem& deal)
{
    // Covered is tested before bought, since a covered deal may also have a bought time and would
    // then get the unpaid mark. Null means no mark, which MakeDealCell checks for.
    if (deal.IsPriceCovered())
        return kCoveredMark;
    if (deal.boughtTime != 0)
        return kUnpaidMark;
    return deal.auction ? kMarketAuctionMark : nullptr;
}

// Minutes left to pay a concluded deal, or of a running auction; never below 0. Lot times are on the local clock.
int64_t MinutesLeft(const MarketItem& deal)
{
    const GameRules& rules = *GameRules::Instance();
    const int64_t now = GetFileTimeNow(true);
    // A bought time of 0 means that the lot is not concluded yet, so the time runs from the last
    // bid instead.
    const int64_t left = deal.boughtTime != 0 ? deal.boughtTime + deal.GetBuyingDuration() - now
                                              : deal.bidTime + rules.market_duration_auction_bidding - now;
    // The division drops the started minute, so the last 59 seconds already count as 0. The lower
    // bound covers deals whose time has run out.
    return std::max<int64_t>(left / kFileTimeMinute, 0);
}

// Splits the minutes left for the text: 135 minutes become 2 hours and 15. The order of the values
// differs between the three texts, price first while bidding but time first afterwards, so a
// change here has to match the language texts.
std::string DealStateText(const MarketItem& deal)
{
    const int64_t minutes = MinutesLeft(deal);
    const int64_t hours = minutes / kDealMinutesPerHour;
    const int64_t rest = minutes % kDealMinutesPerHour;
    const int32_t current = deal.GetCurrentPrice();
    if (deal.boughtTime == 0)
        return FormatText(Text(kBiddingKey), { current, hours, rest });
    if (!deal.IsPriceCovered())
        return FormatText(Text(kPayingKey), { hours, rest, current, deal.paid });
    return FormatText(Text(kPaidKey), { hours, rest });
}

// Without a player the shop counts as unlocked.
bool IsShopLocked()
{
    const IntrusivePtr<Player>& player = GameClient::Instance()->ownPlayer;
    return player && (player->flags & Player::kFlagShopLocked) != 0;
}

}

void MarketScreen::BindDealsTab()
{
    if (m_dealGrid) {
        // Click and change both lead to the panel, so it follows the selection however the grid
        // reports it.
        for (int32_t event : { GUIComponent::kClick, GUIComponent::kChange })
            m_dealGrid->SetHandler(event, [this](const IntrusivePtr<GUIGrid>&, int32_t) { RefreshDealPanel(); });
    }
    if (!m_dealPanel)
        return;
    // The inner handler copies the member pointer, so it stays valid after this local helper is
    // gone. A button that the layout lacks is skipped.
    const auto bind = [this](const char* name, void (MarketScreen::*handler)()) {
        if (IntrusivePtr<GUIComponent> button = m_dealPanel->FindChild(name, true))
            button->SetHandler(GUIComponent::kClick,
                [this, handler](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { (this->*handler)(); });
    };
    bind("paybutton", &MarketScreen::OnPay);
    bind("discardbutton", &MarketScreen::OnDiscardDeal);
    bind("debugpaybutton", &MarketScreen::OnDebugPay);
}

void MarketScreen::RefreshDealsPage()
{
    if (currentTab != kTabDeals)
        return;
    // Restarts the interval that ProcessInput measures, so a refresh from any caller postpones the
    // next timed one.
    m_lastDealsRefresh = GameNow();
    if (MergeDealsIntoResults())
        RefreshBrowsePage();
    if (m_dealGrid) {
        // The final argument makes the selection follow its item id, because a deal may change its
        // row when its payment becomes covered.
        FillOfferGrid(*m_dealGrid, SortMarketOffers(GameClient::Instance()->marketPage2.Get(), kMarketOrderCovered),
            &MarketScreen::MakeDealCell, true);
    }
    RefreshDealPanel();
}

bool MarketScreen::MergeDealsIntoResults()
{
    const GameClient* client = GameClient::Instance();
    const IntrusivePtr<MarketPage>& results = client->marketRecord;
    const IntrusivePtr<MarketPage>& deals = client->marketPage2;
    if (!results || !deals)
        return false;
    bool merged = false;
    for (const IntrusivePtr<MarketItem>& deal : deals->items) {
        // A deal without stuff has no item to match and is passed over.
        IntrusivePtr<MarketItem> result = deal->stuff ? results->FindItem(deal->GetItemId()) : nullptr;
        if (!result)
            continue;
        // The data travels through a memory stream into the existing result object. Replacing the
        // object instead would leave pointers held elsewhere, such as those in grid cells, on the
        // old data.
        auto stream = MakeCounted<MemoryFile>();
        deal->Write(*stream);
        // Writing leaves the position at the end; without going back ReadFull would start behind
        // the data.
        stream->Seek(0, BaseFile::kSeekBegin);
        result->ReadFull(*stream);
        merged = true;
    }
    return merged;
}

// FillOfferGrid stores this as the maker of each deal cell. The price is always attached, while
// the icon and the mark are left out when there is none.
IntrusivePtr<SceneNode> MarketScreen::MakeDealCell(const MarketItem& deal) const
{
    auto cell = MakeCounted<SceneNode>();
    if (IntrusivePtr<SceneNode> icon = MakeMarketItemIcon(deal.stuff)) {
        icon->SetPosition(kDealIcon.x, kDealIcon.y, kDealIcon.z);
        cell->Attach(icon);
    }
    IntrusivePtr<SceneNode> price = MakeMarketText(DealPriceText(deal), kDealTextColor);
    price->AlignAt(kDealPriceCorner, SceneNode::kAlignRight, SceneNode::kAlignTop, false);
    cell->Attach(price);
    if (const char* name = DealMarkName(deal)) {
        if (IntrusivePtr<SceneNode> mark = MakeMarketMark(name, kDealMark))
            cell->Attach(mark);
    }
    return cell;
}

IntrusivePtr<MarketItem> MarketScreen::GetSelectedDeal() const
{
    const IntrusivePtr<MarketPage>& page = GameClient::Instance()->marketPage2;
    if (!page || !m_dealGrid || !m_dealGrid->IsValidIndex(m_dealGrid->GetSelected()))
        return nullptr;
    // The lookup goes by item id, not by row, because the grid is sorted while the page keeps its
    // own order.
    return page->FindItem(GetSelectedItemId(*m_dealGrid));
}

void MarketScreen::RefreshDealPanel()
{
    // Hidden first, so that each early return leaves no panel of an earlier selection behind.
    SetShown(m_dealPanel, false);
    IntrusivePtr<MarketItem> deal = GetSelectedDeal();
    if (!deal || !m_dealPanel)
        return;
    m_dealPanel->SetVisible(true);
    ShowItemInFrame(m_dealPanel, deal->stuff);
    const bool covered = deal->IsPriceCovered();
    if (IntrusivePtr<GUIComponent> pay = m_dealPanel->FindChild("paybutton", true)) {
        pay->SetCaption(Text(covered ? kTakeItemKey : kRechargeKey));
        // A running auction has nothing to pay yet, so the button appears only once the deal is
        // concluded.
        pay->SetVisible(deal->boughtTime > 0);
        const IntrusivePtr<GameContainer>& storage = GameClient::Instance()->storage;
        // Storage room matters only for a covered deal, where the click takes the item. An
        // uncovered one leads to the payment page and stays enabled with a full storage.
        pay->SetEnabled(!covered || (storage && storage->HasRoomFor(1)));
    }
    SetCaptionOf(m_dealPanel->FindChild("buyiteminfo", true), DealStateText(*deal));
    SetShown(m_dealPanel->FindChild("debugpanel", true), m_debug && deal->boughtTime != 0);
}

void MarketScreen::OnPay()
{
    // Tested before the button is disabled, so a locked shop leaves the button usable for another
    // try.
    if (IsShopLocked()) {
        PushMarketPopup(kPopupInfo, Text(kShopLockedKey));
        return;
    }
    IntrusivePtr<MarketItem> deal = GetSelectedDeal();
    if (!deal || !deal->stuff)
        return;
    // Keeps a second click from repeating the request. RefreshDealPanel decides anew whether the
    // button is enabled.
    if (IntrusivePtr<GUIComponent> pay = m_dealPanel ? m_dealPanel->FindChild("paybutton", true) : nullptr)
        pay->SetEnabled(false);
    // A covered deal only needs the command that takes the item; any other goes to the browser to
    // be paid there.
    if (deal->IsPriceCovered()) {
        SendMarketPay(deal->GetItemId());
        return;
    }
    // The address signs the player in on the shop's page; it goes to the browser only.
    ShellOpen(GameClient::Instance()->GetShopMarketUrl(static_cast<uint64_t>(deal->GetItemId())));
}

void MarketScreen::OnDiscardDeal()
{
    IntrusivePtr<MarketItem> deal = GetSelectedDeal();
    if (!deal || deal->GetItemId() == 0)
        return;
    // The deal asked about is the one discarded, whatever the list shows when the answer comes.
    PushMarketPopup(kPopupConfirm, Text(kWantDiscardKey), deal->GetItemId(), &MarketScreen::OnDiscardConfirmed);
}

// Static, so the popup's answer needs no pointer to a screen that may have closed meanwhile.
void MarketScreen::OnDiscardConfirmed(GUIScreen& popup)
{
    SendForAskedItem(popup, &SendMarketReject);
}

void MarketScreen::OnDebugPay()
{
    if (!m_debug)
        return;
    IntrusivePtr<MarketItem> deal = GetSelectedDeal();
    IntrusivePtr<GUIEditBox> box = GetObject<GUIEditBox>("debugamount");
    if (!deal || !deal->stuff || !box)
        return;
    const int32_t amount = StringToInt(box->GetText(false, true));
    // Accepts 1 to 99999. A refused amount returns before the box is cleared, so the typed text
    // stays for correction.
    if (amount < 1 || amount > kHighestDebugAmount)
        return;
    box->ClearText();
    SendMarketDebugPay(deal->GetItemId(), amount);
}
