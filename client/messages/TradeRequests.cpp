/*
 * Builds the trade requests, most of which carry a single 64-bit value and share SendWithId. The
 * checksum passed to the state and answer requests is the kind of value GetOfferChecksum computes
 * from both offers.
 */
#include "client/messages/TradeRequests.h"

#include "client/GameClient.h"
#include "client/messages/RequestSupport.h"
#include "core/util/file/StreamOperators.h"

namespace {

bool SendWithId(uint16_t type, int64_t value)
{
    IntrusivePtr<DataGram> message = NewRequest(type);
    *message->body << value;
    return GameClient::Instance()->Send(message);
}

}

bool SendPlayerRequest(const std::string& partner)
{
    GameClient* client = GameClient::Instance();
    if (client->IsActionPaused())
        return false;
    // Before the own player is known, this test is skipped and the request goes out.
    if (client->ownPlayer && client->ownPlayer->GetNick() == partner)
        return false;
    IntrusivePtr<DataGram> message = NewRequest(kMessageTradeRequest);
    *message->body << partner;
    return client->Send(message);
}

bool SendTradeCancel()
{
    return GameClient::Instance()->Send(MakeCounted<DataGram>(kMessageTradeCancel));
}

bool SendTradeAddItem(int64_t itemId)
{
    return SendWithId(kMessageTradeAddItem, itemId);
}

bool SendTradeState(int64_t checksum)
{
    return SendWithId(kMessageTradeState, checksum);
}

bool SendTradeAnswer(bool agree, int64_t checksum)
{
    return SendWithId(agree ? kMessageTradeAgree : kMessageTradeDisagree, checksum);
}

bool SendTradeOffer(const GameContainer& offer)
{
    IntrusivePtr<DataGram> message = NewRequest(kMessageTradeOffer);
    *message->body << offer.GetCount();
    // The ids follow their count: items 7 and 9 are written as 2, 7, 9.
    for (int32_t position = 0; position < offer.GetCount(); ++position)
        *message->body << offer.GetAt(position)->id;
    return GameClient::Instance()->Send(message);
}

int64_t GetOfferChecksum(const GameContainer& ownOffer, const GameContainer& partnerOffer)
{
    // Adding as unsigned lets the sum wrap, where signed overflow would be undefined. Sums of 30
    // and 12 give 42 in either order, so both partners can get the same value.
    return static_cast<int64_t>(
        static_cast<uint64_t>(ownOffer.GetIdSum()) + static_cast<uint64_t>(partnerOffer.GetIdSum()));
}
