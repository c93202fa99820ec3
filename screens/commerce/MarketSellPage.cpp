/*
 * Runs the sell tab: one grid lists the storage items that can be sold, another the player's own
 * lots, and both show their selection in the same frame. Each selection first clears the frame
 * with ResetSellFrame and then opens the panel that belongs to it. A sale is gathered and checked
 * in m_pendingSale by OnSell, and sent by OnSellConfirmed after the player agrees. Taking a lot
 * back is confirmed in the same way, but the popup carries the item id.
 */
#include "screens/commerce/MarketScreen.h"

#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "core/util/FileTime.h"
#include "core/util/NumberParsing.h"
#include "gui/GUIEditBox.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "model/world/GameContainer.h"
#include "rules/GameRules.h"
#include "screens/commerce/MarketCells.h"
#include "screens/commerce/MarketCommands.h"
#include "screens/commerce/MarketOfferOrder.h"

#include <cstdio>

namespace {

constexpr const char* kSaleRefusedKey = "market.sellerror";
constexpr const char* kNoTicketKey = "market.sellerror_ticket";
constexpr const char* kPriceRangeKey = "market.sellerror_cost";
constexpr const char* kPasswordRefusedKey = "market.sellerror_passw";
constexpr const char* kWantSellKey = "market.wantsell";
constexpr const char* kPriceKey = "market.sell_price";
constexpr const char* kAuctionKey = "market.sell_auction";
constexpr const char* kPasswordKey = "market.sell_passw";
constexpr const char* kSaleWarningKey = "market.sellwarning";
constexpr const char* kWantRemoveKey = "market.wantremovesell";
constexpr const char* kBidKey = "market.offered_price";
constexpr const char* kExpiryKey = "market.expire";
constexpr const char* kAwaitingKey = "market.awaiting";
constexpr const char* kConfirmLine = "\n#{!0xFFFFFF00} - ";
// Tab to 160 pixels, then yellow.
constexpr const char* kValueColumn = "#{^160}#{!0xFFFFFF00}";
constexpr const char* kLargeFont = "#[@1]";
constexpr uint32_t kOfferTextColor = 0xFFFFFF22;
// One hour in file time units of 100 nanoseconds: 3600 seconds times 10,000,000.
constexpr int64_t kFileTimeHour = 36'000'000'000;

const Vector3 kOfferIcon { -45.0f, 0.0f, 0.0f };
const Vector2 kOfferPriceCorner { 105.0f, -30.0f };
const Vector3 kOfferAuctionMark { 86.0f, 19.0f, -1.0f };
const Vector3 kAwaitingText { 0.0f, 0.0f, -1.0f };
const Vector2 kAwaitingBottom { 0.0f, 30.0f };

// Turns a colour into a text code, for example 0xFFFFFF22 into "#{!0xFFFFFF22}". Padding to eight
// digits keeps leading zeros, and the 14 characters with their terminator fit the buffer.
std::string NameColorCode(uint32_t color)
{
    char code[24];
    std::snprintf(code, sizeof code, "#{!0x%08X}", color);
    return code;
}

std::string OfferPriceText(const MarketItem& offer)
{
    if (offer.bid == 0)
        return std::to_string(offer.price) + kMarketMoney;
    return BidOverPriceText(offer.bid, offer.price, kMarketListGrey);
}

// A lot counts as awaiting payment once it has a bid or its awaiting field is set.
// RefreshOwnOfferPanel then disables the remove button, so a change here also changes which lots
// can be taken back.
bool IsAwaitingPayment(const MarketItem& offer)
{
    return offer.bid != 0 || offer.awaiting != 0;
}

// Builds the description of an own lot line by line, leaving out what does not apply, such as the
// bid, the password or the expiry.
std::string OwnOfferText(const MarketItem& offer)
{
    std::string text;
    if (offer.bid != 0)
        text += Text(kBidKey) + kValueColumn + std::to_string(offer.bid) + kMarketMoney + kLargeFont + "\n";
    text += Text(kPriceKey) + kValueColumn + std::to_string(offer.price) + kMarketMoney + "\n";
    if (offer.auction)
        text += Text(kAuctionKey) + "\n";
    if (!offer.password.empty())
        text += Text(kPasswordKey) + kValueColumn + offer.password + "\n";
    // Lot times are on the local clock.
    const int64_t hours
        = (offer.placedTime + GameRules::Instance()->market_duration_selling - GetFileTimeNow(true)) / kFileTimeHour;
    // The division drops the fraction: 90 minutes left show as 1, and 59 minutes give 0, which
    // omits the line just as an expired lot does.
    if (hours > 0)
        text += Text(kExpiryKey) + kValueColumn + std::to_string(hours) + "\n";
    if (IsAwaitingPayment(offer))
        text += kLargeFont + Text(kAwaitingKey);
    return text;
}

}

void MarketScreen::BindSellTab()
{
    // Adapts handlers without parameters to the click signature and skips widgets that are null.
    const auto bind = [](const IntrusivePtr<GUIComponent>& button, auto handler) {
        if (button)
            button->SetHandler(GUIComponent::kClick,
                [handler](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { handler(); });
    };
    bind(m_auctionCheck, [this] { OnToggleAuction(); });
    bind(m_passwordCheck, [this] { OnTogglePassword(); });
    bind(m_sellButton, [this] { OnSell(); });
    bind(m_sellRemoveButton, [this] { OnRemoveOffer(); });
    for (int32_t event : { GUIComponent::kClick, GUIComponent::kChange }) {
        if (m_storageGrid)
            m_storageGrid->SetHandler(event, [this](const IntrusivePtr<GUIGrid>&, int32_t) {
                // Events raised while the grids are being refilled are ignored, as the selection
                // may then point into a half-built list.
                if (!m_rebuildingSellPage)
                    RefreshSellPanel();
            });
        if (m_ownOfferGrid)
            m_ownOfferGrid->SetHandler(event, [this](const IntrusivePtr<GUIGrid>&, int32_t) {
                if (!m_rebuildingSellPage)
                    RefreshOwnOfferPanel();
            });
    }
}

// Refills both grids while the tab is open. The flag has to be cleared after the second one, or
// later selections would no longer reach the frame.
void MarketScreen::RefreshSellPage()
{
    if (currentTab != kTabSell)
        return;
    m_rebuildingSellPage = true;
    RebuildStorageGrid();
    RebuildOwnOfferGrid();
    m_rebuildingSellPage = false;
}

void MarketScreen::RebuildStorageGrid()
{
    if (!m_storageGrid)
        return;
    GUIGrid& grid = *m_storageGrid;
    const GameClient* client = GameClient::Instance();
    // Remembered because the grid is cleared and refilled. It is set again only after the cells
    // are back, when the list has its new length.
    const int32_t scroll = grid.GetScrollPos();
    grid.BeginUpdate();
    grid.Clear();
    // Without a storage the loop does not run and the grid stays empty.
    for (int32_t position = 0; client->storage && position < client->storage->GetCount(); ++position) {
        IntrusivePtr<Stuff> item = client->storage->GetAt(position);
        // Items that are already on the market are left out here, so they cannot be offered twice
        // from this list.
        if (!CanSellOnMarket(item) || client->IsOnMarket(item->id))
            continue;
        IntrusivePtr<GUIGridItem> cell = MakeMarketCell(nullptr, item);
        // The item is captured by value, so the counted pointer keeps it alive for as long as the
        // cell can still ask for its icon.
        cell->makeNode = [item] { return MakeMarketItemIcon(item); };
        grid.AddItem(cell);
    }
    grid.SetScrollPos(scroll);
    grid.EndUpdate();
}

void MarketScreen::RebuildOwnOfferGrid()
{
    if (!m_ownOfferGrid)
        return;
    FillOfferGrid(*m_ownOfferGrid, SortMarketOffers(GameClient::Instance()->marketPage.Get(), kMarketOrderNewest),
        &MarketScreen::MakeOwnOfferCell, false);
}

IntrusivePtr<SceneNode> MarketScreen::MakeOwnOfferCell(const MarketItem& offer) const
{
    auto cell = MakeCounted<SceneNode>();
    if (IntrusivePtr<SceneNode> icon = MakeMarketItemIcon(offer.stuff)) {
        icon->SetPosition(kOfferIcon.x, kOfferIcon.y, kOfferIcon.z);
        cell->Attach(icon);
    }
    IntrusivePtr<SceneNode> price = MakeMarketText(OfferPriceText(offer), kOfferTextColor);
    // Anchored by its top right corner, so longer prices grow to the left and a second line grows
    // downwards.
    price->AlignAt(kOfferPriceCorner, SceneNode::kAlignRight, SceneNode::kAlignTop, false);
    cell->Attach(price);
    if (offer.auction) {
        if (IntrusivePtr<SceneNode> mark = MakeMarketMark(kMarketAuctionMark, kOfferAuctionMark))
            cell->Attach(mark);
    }
    if (IsAwaitingPayment(offer)) {
        IntrusivePtr<SceneNode> awaiting = MakeMarketText(Text(kAwaitingKey), kOfferTextColor);
        awaiting->SetPosition(kAwaitingText.x, kAwaitingText.y, kAwaitingText.z);
        awaiting->AlignAt(kAwaitingBottom, SceneNode::kAlignHorizontalCentre, SceneNode::kAlignBottom, false);
        cell->Attach(awaiting);
    }
    return cell;
}

// Puts the frame into its state without a selection: both panels, title and icon hidden, the info
// text shown. The two panel refreshes start with it, so nothing of the other grid's selection
// stays behind.
void MarketScreen::ResetSellFrame()
{
    SetShown(m_sellPanel, false);
    SetShown(m_sellRemovePanel, false);
    if (!m_sellFrame)
        return;
    SetShown(m_sellFrame->FindChild("arttitle", true), false);
    SetShown(m_sellFrame->FindChild("articon", true), false);
    SetShown(m_sellFrame->FindChild("info", true), true);
}

// Looks the item up by id, because the grid leaves out some storage items and its positions differ
// from those of the storage. Null means that nothing valid is selected or that the item is gone.
IntrusivePtr<Stuff> MarketScreen::GetSelectedStorageItem() const
{
    const IntrusivePtr<GameContainer>& storage = GameClient::Instance()->storage;
    if (!storage || !m_storageGrid || !m_storageGrid->IsValidIndex(m_storageGrid->GetSelected()))
        return nullptr;
    return storage->FindById(GetSelectedItemId(*m_storageGrid));
}

IntrusivePtr<MarketItem> MarketScreen::GetSelectedOwnOffer() const
{
    const IntrusivePtr<MarketPage>& page = GameClient::Instance()->marketPage;
    if (!page || !m_ownOfferGrid || !m_ownOfferGrid->IsValidIndex(m_ownOfferGrid->GetSelected()))
        return nullptr;
    return page->FindItem(GetSelectedItemId(*m_ownOfferGrid));
}

// Fills the title and icon shared by both panels and makes them visible again after ResetSellFrame
// has hidden them.
void MarketScreen::ShowItemInFrame(const IntrusivePtr<GUIComponent>& frame, const IntrusivePtr<Stuff>& item)
{
    if (!frame || !item)
        return;
    if (IntrusivePtr<GUIComponent> title = frame->FindChild("arttitle", true)) {
        title->SetCaption(NameColorCode(item->GetNameColor()) + item->GetDisplayName(false));
        title->SetVisible(true);
    }
    if (IntrusivePtr<GUIComponent> icon = frame->FindChild("articon", true)) {
        icon->SetHint(MarketItemHint(item));
        ShowMarketPicture(*icon, MakeMarketItemIcon(item), GetLayer());
        icon->SetVisible(true);
    }
}

void MarketScreen::RefreshSellPanel()
{
    ResetSellFrame();
    IntrusivePtr<Stuff> item = GetSelectedStorageItem();
    if (!item || !m_sellFrame)
        return;
    SetShown(m_sellFrame->FindChild("info", true), false);
    SetShown(m_sellPanel, true);
    ShowItemInFrame(m_sellFrame, item);
    // The options come from m_pendingSale and not from the item, so they stay as set when the
    // player selects another item.
    SetCaptionOf(m_auctionCheck, kMarketOptionBoxes[m_pendingSale.auction != 0 ? 1 : 0]);
    SetCaptionOf(m_passwordCheck, kMarketOptionBoxes[m_pendingSale.withPassword ? 1 : 0]);
    if (m_sellPassword)
        m_sellPassword->SetVisible(m_pendingSale.withPassword);
}

void MarketScreen::OnToggleAuction()
{
    m_pendingSale.auction = m_pendingSale.auction != 0 ? 0 : 1;
    RefreshSellPanel();
}

void MarketScreen::OnTogglePassword()
{
    m_pendingSale.withPassword = !m_pendingSale.withPassword;
    RefreshSellPanel();
}

// Checks the sale and asks for confirmation; nothing is sent from here. Errors are collected
// instead of stopping at the first, so one popup names them together.
void MarketScreen::OnSell()
{
    PendingSale& sale = m_pendingSale;
    // Stored in m_pendingSale even when null, which also clears an item left from an earlier sale.
    // OnSellConfirmed tests for that.
    sale.stuff = GetSelectedStorageItem();
    if (!sale.stuff)
        return;
    std::string errors;
    const IntrusivePtr<GameContainer>& storage = GameClient::Instance()->storage;
    if (!storage || !storage->FindByProtoId(kTicketProto))
        errors += Text(kNoTicketKey);
    // A missing price box counts as price 0, and the range test that follows decides on it.
    sale.price = m_sellPrice ? StringToInt(m_sellPrice->GetText(false, true)) : 0;
    if (sale.price < kLowestSalePrice || sale.price > kHighestSalePrice)
        errors += Text(kPriceRangeKey);
    sale.password = sale.withPassword && m_sellPassword ? TrimBlanks(m_sellPassword->GetText(false, true)) : "";
    // An empty password passes: with the option on but only blanks typed, the lot is offered
    // without one, and the question then shows no password line.
    if (!sale.password.empty() && !IsMarketPassword(sale.password))
        errors += Text(kPasswordRefusedKey);
    if (!errors.empty()) {
        PushMarketPopup(kPopupInfo, Text(kSaleRefusedKey) + errors);
        return;
    }
    std::string question = Text(kWantSellKey) + kConfirmLine + Text(kPriceKey) + std::to_string(sale.price) + kMarketMoney;
    if (sale.auction != 0)
        question += kConfirmLine + Text(kAuctionKey);
    if (!sale.password.empty())
        question += kConfirmLine + Text(kPasswordKey) + sale.password;
    question += "\n" + Text(kSaleWarningKey);
    PushMarketPopup(kPopupConfirm, question, 0, &MarketScreen::OnSellConfirmed);
}

// Finds the screen again when the answer comes, so nothing is sent if it has been closed
// meanwhile. Price and password are those OnSell checked and showed in the question, not what the
// boxes hold by now.
void MarketScreen::OnSellConfirmed(GUIScreen&)
{
    IntrusivePtr<MarketScreen> screen = FindScreen<MarketScreen>(kMarketScreen);
    if (!screen || !screen->m_pendingSale.stuff)
        return;
    const PendingSale& sale = screen->m_pendingSale;
    SendMarketPut(sale.stuff->id, sale.price, sale.auction, sale.password);
}

void MarketScreen::RefreshOwnOfferPanel()
{
    ResetSellFrame();
    IntrusivePtr<MarketItem> offer = GetSelectedOwnOffer();
    if (!offer || !m_sellFrame)
        return;
    SetShown(m_sellFrame->FindChild("info", true), false);
    SetShown(m_sellRemovePanel, true);
    // A lot with a bid or an awaited payment stays selectable for its details, but the button to
    // take it back is disabled.
    if (m_sellRemoveButton)
        m_sellRemoveButton->SetEnabled(!IsAwaitingPayment(*offer));
    ShowItemInFrame(m_sellFrame, offer->stuff);
    SetCaptionOf(m_sellRemovePanel ? m_sellRemovePanel->FindChild("selliteminfo", true) : nullptr, OwnOfferText(*offer));
}

void MarketScreen::OnRemoveOffer()
{
    IntrusivePtr<MarketItem> offer = GetSelectedOwnOffer();
    if (!offer || offer->GetItemId() == 0)
        return;
    // The offer asked about is the one taken back, whatever the list shows when the answer comes.
    PushMarketPopup(kPopupConfirm, Text(kWantRemoveKey), offer->GetItemId(), &MarketScreen::OnRemoveConfirmed);
}

void MarketScreen::OnRemoveConfirmed(GUIScreen& popup)
{
    // The popup holds the item id given by OnRemoveOffer, so the current selection plays no part
    // here.
    SendForAskedItem(popup, &SendMarketGet);
}
