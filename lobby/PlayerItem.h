#pragma once

#include "battle/world/GameResult.h"
#include "lobby/AwardCounters.h"
#include "lobby/Player.h"

#include <cstdint>

// One participant of a battle with the player's full record.
class PlayerItem : public Object {
public:
    explicit PlayerItem(const IntrusivePtr<Player>& record = nullptr);

    // A new player record, then the result and award counters when they follow. False for a cut stream.
    bool Read(BaseFile& stream);

    int8_t byte1 { 0 };
    uint8_t team { 0 };
    int8_t index { 0 };
    // Milliseconds of turn time left.
    uint32_t timeLeft { 0 };
    int32_t value { 0 };
    IntrusivePtr<Player> player;
    GameResult result;
    AwardCounters awards;
};
