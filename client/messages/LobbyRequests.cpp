#include "client/messages/LobbyRequests.h"

#include "client/GameClient.h"

bool SendLogout()
{
    GameClient* client = GameClient::Instance();
    if (!client->IsConnected())
        return false;
    return client->Send(MakeCounted<DataGram>(kMessageLogout));
}
