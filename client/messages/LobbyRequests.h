#pragma once

#include "model/lobby/ClanMedalList.h"
#include "model/world/StartingTeam.h"
#include "rules/StatManager.h"

#include <array>
#include <cstdint>
#include <string>

inline constexpr uint16_t kMessageCreateTeam = 101;
inline constexpr uint16_t kMessageDeleteCharacter = 102;
inline constexpr uint16_t kMessageJoinWorld = 103;
inline constexpr uint16_t kMessageLogout = 106;
inline constexpr uint16_t kMessagePlayRequest = 109;
inline constexpr uint16_t kMessageUnitUpdate = 110;
inline constexpr uint16_t kMessageOpenShop = 112;
inline constexpr uint16_t kMessageShopCart = 113;
inline constexpr uint16_t kMessageAwayState = 116;
inline constexpr uint16_t kMessagePollAnswer = 129;
inline constexpr uint16_t kMessageAwardArrangement = 130;
inline constexpr uint16_t kMessageEnterLocation = 201;
inline constexpr uint16_t kMessageUnitStorageChange = 209;
inline constexpr uint16_t kMessageRequestAnswer = 211;

inline constexpr size_t kTeamUnits = StartingTeam::kUnits;

// Each builder returns what GameClient::Send returns, or false when it refuses before building.
bool SendCreateTeam(const StartingTeam& team);
// The text is reduced to the nick characters.
bool SendDeleteCharacter(const std::string& text);
bool SendJoinWorld(int64_t characterId);
// Nothing is sent without a connection.
bool SendLogout();
bool SendPlayRequest();
// A unit's skills and perks; player id 0 for an own unit, else the owner's id.
bool SendUnitUpdate(int8_t unitIndex, int64_t playerId, const StatManager& stats);
// Refused while the action pause runs.
bool SendOpenShop();
// A state other than present first aborts the open activities.
bool SendAwayState(uint8_t state);
bool SendPollAnswer();
// Refused without a list.
bool SendAwardArrangement(uint16_t clanId, const ClanMedalList* awards);
bool SendEnterLocation(uint16_t areaId);
// Refused during a battle; cleans the units' equipment slots in place first.
bool SendUnitStorageChange();
bool SendRequestAnswer(uint32_t requestId, uint32_t answer);
