/*
 * Keeps the client's shop and market data in step with the server and refreshes the screens that
 * show it. Each handler refuses an empty body, reads into fresh objects and replaces or edits the
 * GameClient's copy only once Finish succeeds. Most server times are moved onto the local clock on
 * the way in, so later code can compare them with local time. The deal notices come from comparing
 * a new page with the one kept from the previous message, so that page is replaced last.
 */
#include "handlers/MarketMessages.h"

#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "client/MessageReader.h"
#include "core/log/LogLine.h"
#include "model/lobby/MessageQueue.h"
#include "screens/commerce/MarketScreen.h"
#include "screens/commerce/ShopScreen.h"
#include "screens/team/UnitStorageScreen.h"

#include <set>

namespace {

constexpr const char* kActiveChannel = "$sd";
constexpr const char* kCoveredNotice = "$market.infomsg3";
constexpr const char* kBidNotice = "$market.infomsg2";
constexpr int64_t kFileTimeMinute = 600000000;
constexpr int64_t kMinutesPerHour = 60;
constexpr int8_t kWholePage = 0;
constexpr int8_t kChangedLot = 1;
constexpr int8_t kRemovedLot = -1;

// What moves a server time onto the local clock, taken once per message.
int64_t ClockShift()
{
    const int64_t localNow = GetFileTimeNow(true);
    const IntrusivePtr<TimeSynchronizer>& sync = GameClient::Instance()->timeSync;
    const int64_t serverNow = sync ? localNow + sync->offset : localNow;
    // This comes to minus the sync offset, or 0 without a synchronizer: with the server five
    // seconds ahead, its times move five seconds back.
    return localNow - serverNow;
}

// Zero means the event has not happened, and DealNotice tests for it; shifting a zero would turn
// it into a deal.
void ShiftIfSet(int64_t& time, int64_t shift)
{
    if (time != 0)
        time += shift;
}

bool HasMarketBody(const MessageReader& reader)
{
    return reader.Remaining() > 0;
}

void RefreshMarketScreen()
{
    if (IntrusivePtr<MarketScreen> market = FindScreen<MarketScreen>(kMarketScreen))
        market->RefreshTabs();
}

void RefreshShopScreen()
{
    if (IntrusivePtr<ShopScreen> shop = FindScreen<ShopScreen>(kShopScreen))
        shop->UpdateDiscounts();
}

// "|hours|minutes" of the time left to complete the deal.
std::string TimeLeftText(const MarketItem& lot, int64_t localNow)
{
    // File times count 100-nanosecond units, so dividing gives whole minutes, rounded down. With
    // 125 minutes left the text is "|2|5".
    int64_t minutes = (lot.GetBuyingDuration() + lot.boughtTime - localNow) / kFileTimeMinute;
    // A deal past its end shows as "|0|0" rather than as negative time.
    if (minutes < 0)
        minutes = 0;
    return "|" + std::to_string(minutes / kMinutesPerHour) + "|" + std::to_string(minutes % kMinutesPerHour);
}

// The notice of a deal that changed since the previous message; empty for none.
std::string DealNotice(const MarketItem& lot, const MarketItem* previous, int64_t localNow)
{
    const std::string arguments = TimeLeftText(lot, localNow) + lot.GetName();
    // Becoming fully paid is tested first, so it is announced even if the payment also grew. A lot
    // with no previous record counts as not covered before.
    if ((!previous || !previous->IsPriceCovered()) && lot.IsPriceCovered())
        return kCoveredNotice + arguments;
    // A running deal is announced again only when more was paid: going from 100 to 150 gives a bid
    // notice, a repeat of 150 gives none.
    if (previous && previous->boughtTime != 0 && previous->paid >= lot.paid)
        return "";
    // A lot nobody has bought yet gives no bid notice. One whose deal is already running when it
    // is first seen passes both tests and is announced.
    if (lot.boughtTime == 0)
        return "";
    return kBidNotice + arguments + "|" + std::to_string(lot.paid) + "|" + std::to_string(lot.GetCurrentPrice());
}

void PushNotice(const std::string& text)
{
    MessageQueue::Instance()->Push(MakeCounted<MSGData>("", kActiveChannel, text));
}

// The first and last lot number the browse page shows; both 0 for an empty page.
void UpdateShownRange(const IntrusivePtr<MarketPage>& page)
{
    if (!page || page->GetCount() == 0) {
        MarketScreen::shownFirst = 0;
        MarketScreen::shownLast = 0;
        return;
    }
    // Pages count from 0 and lots from 1. Seven lots on page 0 give 1 to 7; on page 2 the range
    // starts at twice kLotsPerPage plus 1. A page without a filter counts as page 0.
    const int32_t pageNumber = page->filter ? page->filter->page : 0;
    MarketScreen::shownFirst = pageNumber * MarketPage::kLotsPerPage + 1;
    MarketScreen::shownLast = MarketScreen::shownFirst + page->GetCount() - 1;
}

}

bool HandleShopAssortment(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    if (!HasMarketBody(reader))
        return false;
    auto assortment = MakeCounted<ShopAssortment>();
    reader.Record([&](BaseFile& stream) { return assortment->Read(stream); });
    if (!reader.Finish())
        return false;
    GameClient::Instance()->shopAssortment = assortment;
    return true;
}

bool HandleOpenShop(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    if (!HasMarketBody(reader))
        return false;
    uint32_t coins1 = 0;
    uint32_t coins2 = 0;
    reader >> coins1 >> coins2;
    if (!reader.Finish())
        return false;
    GameClient* client = GameClient::Instance();
    // The coins are stored in the own player's counters, so there is nowhere to put them before
    // that record exists.
    if (!client->ownPlayer) {
        LogLine(LogLevelWarning) << "Client: message 112 refused: no own player yet";
        return false;
    }
    client->ownPlayer->counters[Player::kCounterCoins1] = static_cast<int32_t>(coins1);
    client->ownPlayer->counters[Player::kCounterCoins2] = static_cast<int32_t>(coins2);
    if (IntrusivePtr<ShopScreen> shop = FindScreen<ShopScreen>(kShopScreen))
        shop->UpdateDiscounts();
    else
        SwitchToShopScreen();
    return true;
}

bool HandleShopBonuses(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    if (!HasMarketBody(reader))
        return false;
    ShopBonusManager bonuses;
    reader.Record([&](BaseFile& stream) { return bonuses.Read(stream); });
    if (!reader.Finish())
        return false;
    // One shift is used for the whole message, so the bonuses keep their distances from each
    // other.
    const int64_t shift = ClockShift();
    for (const IntrusivePtr<ShopBonus>& bonus : bonuses.bonuses)
        bonus->endTime += shift;
    GameClient::Instance()->shopBonuses = bonuses;
    RefreshShopScreen();
    return true;
}

bool HandleMarketPage(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    if (!HasMarketBody(reader))
        return false;
    GameClient* client = GameClient::Instance();
    auto page = MakeCounted<MarketPage>();
    std::set<int64_t> ids;
    const int64_t shift = ClockShift();
    uint16_t count = 0;
    reader >> count;
    for (uint16_t index = 0; index < count && reader.IsValid(); ++index) {
        auto lot = MakeCounted<MarketItem>();
        if (!reader.Record([&](BaseFile& stream) { return lot->ReadBrief(stream); }))
            break;
        // The record has been read by now, so skipping a lot leaves the stream at the next one.
        // Without a storage every lot is skipped.
        IntrusivePtr<Stuff> item = client->storage ? client->storage->FindById(lot->GetItemId()) : nullptr;
        if (!item)
            continue;
        lot->stuff = item;
        lot->placedTime += shift;
        ShiftIfSet(lot->boughtTime, shift);
        ShiftIfSet(lot->bidTime, shift);
        page->AddItem(lot);
        ids.insert(item->id);
    }
    if (!reader.Finish())
        return false;
    // The page and the id set describe the same lots and are replaced together, before the screens
    // refresh.
    client->marketPage = page;
    client->marketIds = std::move(ids);
    if (IntrusivePtr<UnitStorageScreen> storage = FindScreen<UnitStorageScreen>(kUnitStorageScreen))
        storage->Refresh();
    RefreshMarketScreen();
    return true;
}

bool HandleMarketInfo(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    if (!HasMarketBody(reader))
        return false;
    // Taken once so that all notices of this message measure their time left from the same moment.
    const int64_t localNow = GetFileTimeNow(true);
    const int64_t shift = ClockShift();
    auto page = MakeCounted<MarketPage>();
    uint16_t count = 0;
    reader >> count;
    for (uint16_t index = 0; index < count && reader.IsValid(); ++index) {
        auto lot = MakeCounted<MarketItem>();
        if (!reader.Record([&](BaseFile& stream) { return lot->ReadFull(stream); }))
            break;
        ShiftIfSet(lot->boughtTime, shift);
        ShiftIfSet(lot->bidTime, shift);
        page->AddItem(lot);
    }
    if (!reader.Finish())
        return false;

    GameClient* client = GameClient::Instance();
    for (const IntrusivePtr<MarketItem>& lot : page->items) {
        // The lookup needs the page of the previous message, so marketPage2 may be replaced only
        // after this loop.
        IntrusivePtr<MarketItem> previous = client->marketPage2 ? client->marketPage2->FindItem(lot->GetItemId())
                                                                : nullptr;
        const std::string notice = DealNotice(*lot, previous.Get(), localNow);
        if (!notice.empty())
            PushNotice(notice);
    }
    client->marketPage2 = page;
    RefreshMarketScreen();
    return true;
}

bool HandleOpenMarket(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    if (!HasMarketBody(reader))
        return false;
    // The first byte chooses what follows: a whole page, one changed lot or the id of a removed
    // one. Any other kind reads nothing more and leaves marketRecord as it is.
    int8_t kind = 0;
    reader >> kind;
    auto page = MakeCounted<MarketPage>();
    auto lot = MakeCounted<MarketItem>();
    int64_t removedId = 0;
    if (kind == kWholePage)
        reader.Record([&](BaseFile& stream) { return page->Read(stream); });
    else if (kind == kChangedLot)
        reader.Record([&](BaseFile& stream) { return lot->ReadListed(stream); });
    else if (kind == kRemovedLot)
        reader >> removedId;
    if (!reader.Finish())
        return false;

    GameClient* client = GameClient::Instance();
    // A whole page replaces the record, while a single change edits it in place and is dropped if
    // no page has arrived yet.
    if (kind == kWholePage)
        client->marketRecord = page;
    else if (kind == kChangedLot && client->marketRecord)
        client->marketRecord->PutItem(lot, false);
    else if (kind == kRemovedLot && client->marketRecord)
        client->marketRecord->RemoveItem(removedId);
    // The range is static in MarketScreen, so it can be set before the screen exists; it has to
    // follow the record's change because it counts the record's lots.
    UpdateShownRange(client->marketRecord);
    if (IntrusivePtr<MarketScreen> market = FindScreen<MarketScreen>(kMarketScreen))
        market->RefreshTabs();
    else
        ScreenManager::Instance()->Push(MakeCounted<MarketScreen>(), 0, true);
    return true;
}
