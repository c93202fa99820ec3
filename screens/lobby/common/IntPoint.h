#pragma once

#include <cstdint>

// A point of whole pixels or cells.
struct IntPoint {
    int32_t x { 0 };
    int32_t y { 0 };

    IntPoint() = default;
    IntPoint(int32_t x, int32_t y)
        : x(x)
        , y(y)
    {
    }

    bool operator==(const IntPoint& other) const = default;
};
