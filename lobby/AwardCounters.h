#pragma once

#include <array>
#include <cstdint>

// A player's award counters with their flags.
struct AwardCounters {
    static constexpr size_t kCount = 18;

    void CopyFrom(const AwardCounters& other) { *this = other; }
    void Clear() { *this = AwardCounters {}; }

    std::array<int32_t, kCount> counters {};
    std::array<bool, kCount> flags {};
};
