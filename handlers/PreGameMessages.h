#pragma once

#include "core/net/DataGram.h"

// Message 402: the location's open games, the whole list or its changes.
bool HandleGameList(const IntrusivePtr<DataGram>& message);
// Message 403: the pre-game room's header and slots; opens the room or updates the open one.
bool HandleGameParams(const IntrusivePtr<DataGram>& message);
