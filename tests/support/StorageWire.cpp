/*
 * Joins the storage's bytes with those of each unit in team order: its equipment slot ids, then
 * its container.
 */
#include "support/StorageWire.h"

#include "support/ItemLists.h"
#include "support/LobbyWire.h"

Bytes StorageChangeWire(const GameClient& client)
{
    Bytes body = ContainerBytes(*client.storage);
    for (size_t unit = 0; unit < GameClient::kTeamSize; ++unit) {
        Wire ids;
        for (int64_t id : client.units[unit]->equipSlots)
            ids << id;
        body = Concat({ body, ids.Get(), ContainerBytes(*client.unitContainers[unit]) });
    }
    return body;
}
