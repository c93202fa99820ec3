#pragma once

#include "core/object/BaseCounted.h"

#include <cstdint>

// The player's own tournament state; state 0 is none.
struct TournamentMatchState {
    static constexpr uint8_t kStateMatch = 3;

    uint8_t state { 0 };
};

// The current tournament.
class Tournament : public Object {
public:
    static constexpr uint8_t kFlagActive = 0x01;
    static constexpr uint8_t kFlagFinished = 0x04;

    bool IsActive() const { return (flags & kFlagActive) != 0 && (flags & kFlagFinished) == 0; }

    uint8_t flags { 0 };
    // Local file time; 0 is none.
    int64_t startTime { 0 };
    TournamentMatchState matchState;
};
