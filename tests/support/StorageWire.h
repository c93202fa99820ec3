#pragma once

#include "client/GameClient.h"
#include "support/Bytes.h"

// Message 209 as the storage screen should send it: the storage, then each unit's three worn ids and its
// inventory.
Bytes StorageChangeWire(const GameClient& client);
