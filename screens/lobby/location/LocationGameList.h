#pragma once

#include "model/world/GameParamsHeader.h"

#include <cstddef>
#include <string>

class LocationArea;

// The lobby's game list and new game page; the screen's methods for them are in LocationGameList.cpp.

inline constexpr size_t kMaxGameNameLength = 20;

// The marked-up line of one game in the lobby's game list; the area gives the most players of a game (none: 0).
// The creator's nick and the title are other players' text: they are drawn as typed.
std::string FormatGameListLine(const GameParamsHeader& game, const LocationArea* area);

// The name typed for a new game as it is sent: without leading blanks and markup, "%" as "?", at most 20
// characters.
std::string CleanGameName(const std::string& typed);
