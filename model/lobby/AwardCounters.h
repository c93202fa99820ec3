#pragma once

#include "core/util/file/BaseFile.h"
#include "rules/AwardKind.h"

#include <array>
#include <cstdint>

// A player's award counters with the server's byte per award: the level it granted, 0 for none.
struct AwardCounters {
    static constexpr size_t kCount = kAwardKindCount;

    void CopyFrom(const AwardCounters& other) { *this = other; }
    void Clear() { *this = AwardCounters {}; }
    // 18 counters, a presence byte, then the level bytes only when it is set (else they stay).
    void Read(BaseFile& stream);
    bool HasNew() const;
    // The counter scaled by the award's factor and rounded; 0 for a kind outside the table.
    int32_t GetValue(int32_t kind) const;
    // 0 below 1, else the highest level 1..4 whose counter the value reaches (0 for none).
    int32_t GetStage(int32_t kind) const;

    std::array<uint16_t, kCount> counters {};
    // Kept as sent (0..255): readers check the range.
    std::array<uint8_t, kCount> fresh {};
};
