#include "client/messages/TradeRequests.h"

#include "client/GameClient.h"

bool SendTradeCancel()
{
    return GameClient::Instance()->Send(MakeCounted<DataGram>(kMessageTradeCancel));
}
