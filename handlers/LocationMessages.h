#pragma once

#include "core/net/DataGram.h"

// Message 201: entry into a location with its players and recent chat lines; leads to the lobby.
bool HandleLocationPlayers(const IntrusivePtr<DataGram>& message);
// Message 202: players added to or changed in the location's list.
bool HandlePlayerListUpdate(const IntrusivePtr<DataGram>& message);
// Message 203: a player left the location.
bool HandlePlayerLeft(const IntrusivePtr<DataGram>& message);
// Message 205: the online counters of the areas.
bool HandleOnlineInfo(const IntrusivePtr<DataGram>& message);
// Message 124: the player rating and the own places in its five lists.
bool HandlePlayerTop(const IntrusivePtr<DataGram>& message);
// Message 211: another player's request.
bool HandlePlayerRequest(const IntrusivePtr<DataGram>& message);
