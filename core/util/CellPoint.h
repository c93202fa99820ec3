#pragma once

#include <cstdint>

// A map cell.
struct CellPoint {
    int16_t x { 0 };
    int16_t y { 0 };

    bool operator==(const CellPoint&) const = default;
};
