#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr size_t kTeamCounterCount = 10;
using TeamCounters = std::array<uint8_t, kTeamCounterCount>;

// Deals the players round-robin from team 0; returns the team that would get the next player.
int32_t DistributeOverTeams(int8_t players, int8_t teams, TeamCounters& counters);
// Every "%" becomes "?", so that user text can go into a format.
std::string StripPercentSigns(const std::string& text);
