#pragma once

#include "model/world/GameParams.h"
#include "model/world/GameParamsHeader.h"

#include <cstdint>
#include <string>

inline constexpr uint16_t kMessageCreateGame = 401;
inline constexpr uint16_t kMessageJoinGame = 404;
inline constexpr uint16_t kMessageGameParams = 405;
inline constexpr uint16_t kMessagePreGameText = 406;
inline constexpr uint16_t kMessagePreGameSlot = 407;
inline constexpr uint16_t kMessagePreGameFlag = 408;
inline constexpr uint16_t kMessagePreGameReady = 409;

bool SendCreateGame(const GameParams& params);
bool SendJoinGame(int64_t gameId, const std::string& text);
bool SendGameParams(const GameParamsHeader& header);
// Removes the player from the room; with ban the player cannot come back.
bool SendPreGameText(const std::string& nick, bool ban);
bool SendPreGameSlot(int8_t fromSlot, int8_t toSlot);
bool SendPreGameFlag(int8_t slot, bool open);
// The creator starts the game.
bool SendPreGameReady();
