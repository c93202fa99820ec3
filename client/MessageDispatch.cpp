#include "client/MessageDispatch.h"

#include "client/messages/PlayerEventMessages.h"
#include "handlers/AccountMessages.h"
#include "handlers/BattleMessages.h"
#include "handlers/ClanMessages.h"
#include "handlers/LocationMessages.h"
#include "handlers/MarketMessages.h"
#include "handlers/PreGameMessages.h"
#include "handlers/SessionMessages.h"
#include "handlers/TournamentMessages.h"
#include "handlers/TradeMessages.h"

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
    { 115, HandleGiveMoneyUrl }, { 117, HandleClanData },
    { 119, HandleClanTagBlock }, { 120, HandleClanBattleTagBlock }, { 121, HandleClanDiplomacy },
    { 122, HandleClanTop }, { 123, HandleClanInfo }, { 124, HandlePlayerTop },
    { 125, HandleShopBonuses }, { 126, HandleMarketPage }, { 127, HandleMarketInfo },
    { 128, HandleOpenMarket }, { 129, HandleServerPoll },
    { 201, HandleLocationPlayers }, { 202, HandlePlayerListUpdate }, { 203, HandlePlayerLeft },
    { 204, HandleChatMessage }, { 205, HandleOnlineInfo }, { 207, HandleTournamentInfo },
    { 208, HandleBlockpostInfo }, { 210, HandlePlayerEvent }, { 211, HandlePlayerRequest },
    { 212, HandleStuffUpdate }, { 302, HandleTradeOpen },
    { 303, HandleTradePartnerContainer }, { 307, HandleTradeState }, { 308, HandleTradeCompleted },
    { 309, HandleTradeFailed }, { 310, HandleTradeProposal },
    { 402, HandleGameList }, { 403, HandleGameParams }, { 505, HandleBattleStarted },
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
