#pragma once

#include <cstdint>

// One cell of a move route as the wire carries it.
struct WayPoint {
    // Both coordinates at this value: no cell.
    static constexpr uint8_t kNoCell = 255;

    uint8_t x { kNoCell };
    uint8_t y { kNoCell };

    bool IsNoCell() const { return x == kNoCell && y == kNoCell; }
    bool operator==(const WayPoint&) const = default;
};
