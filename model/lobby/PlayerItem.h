#pragma once

#include "core/util/CellPoint.h"
#include "model/lobby/AwardCounters.h"
#include "model/lobby/ClanData.h"
#include "model/lobby/Player.h"
#include "model/world/GameResult.h"

#include <cstdint>

// One participant of a battle with the player's full record.
class PlayerItem : public Object {
public:
    explicit PlayerItem(const IntrusivePtr<Player>& record = nullptr);

    // A new player record, then the result and award counters when they follow. False for a cut stream.
    bool Read(BaseFile& stream);

    static constexpr int16_t kNoFlagCount = -1;
    static constexpr int16_t kDefaultFlagTarget = 12;

    // The flags byte: bit value 4 marks a participant who agrees to abort the battle.
    int8_t byte1 { 0 };
    uint8_t team { 0 };
    // Also the participant's colour index.
    int8_t index { 0 };
    // Milliseconds of turn time left.
    uint32_t timeLeft { 0 };
    // The status value: 2 disconnected.
    int32_t value { 0 };
    IntrusivePtr<Player> player;
    GameResult result;
    AwardCounters awards;
    ClanFeatures clanFeatures;
    // Flags captured; below 0 while the battle counts none.
    int16_t flagCount { kNoFlagCount };
    int16_t flagTarget { kDefaultFlagTarget };
    CellPoint markCell { -1, -1 };
};
