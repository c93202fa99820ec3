#include "client/MessageDispatch.h"

#include "client/messages/AccountMessages.h"
#include "client/messages/MarketMessages.h"
#include "client/messages/SessionMessages.h"
#include "client/messages/TradeMessages.h"

#include <algorithm>
#include <array>

namespace {

struct DispatchEntry {
    uint16_t id;
    MessageHandler handler;
};

// Every id the server sends, ascending; an entry gets its handler when the handler is built.
constexpr auto kDispatchTable = std::to_array<DispatchEntry>({
    { 13, HandleEnterGameReply }, { 104, HandleAccountUpdate }, { 105, HandleOwnPlayer },
    { 106, HandleLocationStatus }, { 107, HandlePlayerInfo }, { 108, HandleChargeNotice },
    { 110, HandleUnitData }, { 111, HandleShopAssortment }, { 112, HandleOpenShop }, { 114, HandlePrizeNotify },
    { 115, HandleGiveMoneyUrl }, { 117, nullptr },
    { 119, nullptr }, { 120, nullptr }, { 121, nullptr }, { 122, nullptr }, { 123, nullptr }, { 124, nullptr },
    { 125, HandleShopBonuses }, { 126, HandleMarketPage }, { 127, HandleMarketInfo },
    { 128, HandleOpenMarket }, { 129, HandleServerPoll }, { 201, nullptr },
    { 202, nullptr }, { 203, nullptr }, { 204, nullptr }, { 205, nullptr }, { 207, nullptr }, { 208, nullptr },
    { 210, nullptr }, { 211, nullptr }, { 212, HandleStuffUpdate }, { 302, HandleTradeOpen },
    { 303, HandleTradePartnerContainer }, { 307, HandleTradeState }, { 308, HandleTradeCompleted },
    { 309, HandleTradeFailed }, { 310, HandleTradeProposal }, { 402, nullptr }, { 403, nullptr }, { 505, nullptr },
});

int64_t s_dispatchedBytes = 0;

}

MessageHandler FindMessageHandler(uint16_t id)
{
    auto entry = std::lower_bound(kDispatchTable.begin(), kDispatchTable.end(), id,
        [](const DispatchEntry& e, uint16_t wanted) { return e.id < wanted; });
    if (entry == kDispatchTable.end() || entry->id != id)
        return nullptr;
    return entry->handler;
}

std::vector<uint16_t> HandledMessageIds()
{
    std::vector<uint16_t> ids;
    for (const DispatchEntry& entry : kDispatchTable) {
        if (entry.handler)
            ids.push_back(entry.id);
    }
    return ids;
}

int64_t GetDispatchedBytes()
{
    return s_dispatchedBytes;
}

int64_t AddDispatchedBytes(int64_t size)
{
    s_dispatchedBytes += size;
    return s_dispatchedBytes;
}
