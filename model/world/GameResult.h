#pragma once

#include "core/util/file/BaseFile.h"

#include <cstdint>

// One player's result of one battle.
struct GameResult {
    static constexpr int32_t kRecordSize = 39;
    static constexpr int32_t kOutcomeWon = 1;
    static constexpr int32_t kOutcomeLost = 2;

    bool IsWin() const { return outcome == kOutcomeWon; }
    bool IsLoss() const { return outcome == kOutcomeLost; }
    // Neither won nor lost.
    bool IsAborted() const { return !IsWin() && !IsLoss(); }

    uint16_t unitsKilled { 0 };
    uint16_t unitsLost { 0 };
    int32_t damageTaken { 0 };
    int32_t damageGiven { 0 };
    int32_t value5 { 0 };
    int32_t outcome { 0 };
    uint8_t value7 { 0 };
    int32_t experience { 0 };
    // Milliseconds.
    int64_t elapsed { 0 };
    uint8_t value10 { 0 };
    uint16_t expModifier { 0 };
    int16_t money { 0 };
    float value13 { 0.0f };
};

// The caller tests the stream for an overrun.
BaseFile& ReadGameResult(BaseFile& stream, GameResult& out);
