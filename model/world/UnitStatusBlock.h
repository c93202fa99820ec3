#pragma once

#include "core/util/file/BaseFile.h"

#include <cstdint>

// A battle unit's hit points, action-point pools and status effects, as the server sends them.
struct UnitStatusBlock {
    // Size of the stream form.
    static constexpr int32_t kRecordSize = 18;
    // An hp below this at death: the unit left the battle.
    static constexpr int16_t kLeftBattleHp = -3000;

    bool LeftBattle() const { return hp < kLeftBattleHp; }

    int16_t hp { 0 };
    // Carried for the server; never read here.
    float value { 0.0f };
    // Points only movement may use, spent first when walking.
    int8_t moveAp { 0 };
    int8_t commonAp { 0 };
    float shock { 0.0f };
    int16_t poison { 0 };
    float blindness { 0.0f };
};

// The caller tests the stream for an overrun.
void ReadUnitStatusRecord(BaseFile& stream, UnitStatusBlock& block);
void WriteUnitStatusRecord(BaseFile& stream, const UnitStatusBlock& block);
