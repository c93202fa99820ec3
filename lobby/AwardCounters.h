#pragma once

#include "core/util/file/BaseFile.h"

#include <array>
#include <cstdint>

// A player's award counters with their fresh marks.
struct AwardCounters {
    static constexpr size_t kCount = 18;

    void CopyFrom(const AwardCounters& other) { *this = other; }
    void Clear() { *this = AwardCounters {}; }
    // 18 counters, a presence byte, then the marks only when it is set (else they stay).
    void Read(BaseFile& stream);
    bool HasNew() const;

    std::array<uint16_t, kCount> counters {};
    std::array<bool, kCount> fresh {};
};
