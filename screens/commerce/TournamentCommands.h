#pragma once

#include "model/lobby/Tournament.h"

#include <cstdint>

// The tournament's requests: chat slash commands "/tournament ..." sent through the chat sender with the flood
// check. Each is false when the chat sender refused it; nothing is repeated.

// "/tournament 3": the next round starts.
bool SendTournamentNextRound();
// "/tournament 4 <match> <result 1> <result 2>": the results of a match of the last round.
bool SendTournamentMatchResult(int32_t match, int32_t result1, int32_t result2);
// "/tournament 1 ...": creates the tournament from the settings. Their start time is on the local clock; the
// command carries it on the server's, so that the tournament starts at the hour the player chose.
bool SendTournamentCreate(const TournamentSettings& settings);
// "/tournament 2 ...": the two prizes, coins and the three artefact numbers each.
bool SendTournamentPrizes(const TournamentSettings& settings);
// "/tournament -1": deletes the tournament.
bool SendTournamentDelete();
// "/tournament 10 <mask>": the three game times chosen for the current round, bit s-1 for slot s.
bool SendTournamentTimeChoice(uint8_t mask);
