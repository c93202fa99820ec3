#pragma once

#include <cstdint>

// A map cell; arithmetic wraps in 16 bits.
struct CellPoint {
    int16_t x { 0 };
    int16_t y { 0 };

    CellPoint() = default;
    CellPoint(int x, int y)
        : x(static_cast<int16_t>(x))
        , y(static_cast<int16_t>(y))
    {
    }

    CellPoint& operator+=(const CellPoint& other);
    CellPoint& operator-=(const CellPoint& other);
    CellPoint& operator*=(int factor);
    CellPoint operator+(const CellPoint& other) const;
    CellPoint operator-(const CellPoint& other) const;
    CellPoint operator*(int factor) const;
    bool operator==(const CellPoint&) const = default;

    float LengthSquared() const;
    float Length() const;
    // Shorter than a millionth.
    bool IsZero() const;
};
