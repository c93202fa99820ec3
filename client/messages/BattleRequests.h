#pragma once

#include "core/util/CellPoint.h"
#include "model/world/GameContainer.h"
#include "model/world/Unit.h"
#include "model/world/WayPoint.h"

#include <cstdint>
#include <vector>

inline constexpr uint16_t kMessageLeaveGame = 501;
inline constexpr uint16_t kMessageParticipantFlags = 503;
inline constexpr uint16_t kMessageMove = 509;
inline constexpr uint16_t kMessageEndTurn = 513;
inline constexpr uint16_t kMessageActOnCell = 514;
inline constexpr uint16_t kMessageActOnObject = 515;
inline constexpr uint16_t kMessageChangeStuff = 516;
inline constexpr uint16_t kMessageInventoryChange = 518;
inline constexpr uint16_t kMessageSwitchWeapon = 519;
inline constexpr uint16_t kMessageAttackCell = 520;
inline constexpr uint16_t kMessageOpticView = 521;
inline constexpr uint16_t kMessageUseItemOnUnit = 522;
inline constexpr uint16_t kMessageUseAbility = 523;
inline constexpr uint16_t kMessagePlantTrap = 524;
inline constexpr uint16_t kMessageMapMark = 526;
inline constexpr uint16_t kMessageClanFeature = 527;

// A battle may be left only this long after its start.
inline constexpr int64_t kLeaveGameDelayMs = 5000;

// Each builder returns false when a local check refuses the request (nothing sent, no lock set),
// otherwise what GameClient::Send returns. Locks are set before sending and stay when the send fails.

// Refused during the first five seconds of a running battle.
bool SendLeaveGame(bool confirmed);
bool SendGameMenuChoice(int8_t flags);
// An own living unit's route that its action points pay for; locks actions.
bool SendMove(int64_t unitId, const std::vector<WayPoint>& route);
// The tutorial's end: the own first unit's move to no cell.
bool SendBattleAction509();
// Only in the own turn; closes the battle popups when an end of turn was pending.
bool SendEndTurn();
bool SendBattleAction514(int64_t unitId, const CellPoint& cell);
bool SendBattleAction515(int64_t unitId, int64_t objectId);
bool SendChangeStuff(int64_t unitId, const GameContainer& unitContainer, const GameContainer& otherContainer);
bool SendInventoryChange(int64_t unitId, const Unit::EquipSlots& slots, const GameContainer& unitContainer,
    const GameContainer& groundContainer);
// Keeps the weapon switch's charge.
bool SendSwitchWeapon(int64_t unitId);
// The aim flag: 1, 2 or 4, 0 for none.
bool SendBattleAction520(int64_t unitId, const CellPoint& cell, uint16_t itemProtoId, uint8_t aim);
bool SendBattleAction521(int64_t unitId, const CellPoint& cell, uint16_t itemProtoId);
bool SendBattleAction522(int64_t unitId, int64_t targetUnitId, int64_t itemId);
bool SendUseAbility(int64_t unitId, uint32_t abilityIndex);
bool SendPlantTrap(int64_t unitId, int64_t trapItemId);
// A map mark; counted, and keeps the weapon switch's charge.
bool SendBattleAction526(const CellPoint& cell);
// A clan feature; also sent outside a battle.
bool SendBattleAction527(uint8_t kind, int64_t firstId, int64_t secondId, const CellPoint& cell);
