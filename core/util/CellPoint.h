/*
 * Holds a pair of 16-bit coordinates with their arithmetic. The operators compute in int and pass
 * the results through the two-argument constructor, which narrows them, so the compound and the
 * plain forms wrap alike.
 */
#pragma once

#include <cstdint>

// A map cell; arithmetic wraps in 16 bits.
struct CellPoint {
    int16_t x { 0 };
    int16_t y { 0 };

    CellPoint() = default;
    // Takes ints so that a result is narrowed in one place: 32767 + 1 arrives as 32768 and is
    // stored as -32768.
    CellPoint(int x, int y)
        : x(static_cast<int16_t>(x))
        , y(static_cast<int16_t>(y))
    {
    }

    // Inline: the map generator steps cells in its innermost loops.
    CellPoint& operator+=(const CellPoint& other)
    {
        *this = CellPoint(x + other.x, y + other.y);
        return *this;
    }
    CellPoint& operator-=(const CellPoint& other)
    {
        *this = CellPoint(x - other.x, y - other.y);
        return *this;
    }
    CellPoint& operator*=(int factor)
    {
        *this = CellPoint(x * factor, y * factor);
        return *this;
    }
    CellPoint operator+(const CellPoint& other) const { return CellPoint(x + other.x, y + other.y); }
    CellPoint operator-(const CellPoint& other) const { return CellPoint(x - other.x, y - other.y); }
    CellPoint operator*(int factor) const { return CellPoint(x * factor, y * factor); }
    bool operator==(const CellPoint&) const = default;

    float LengthSquared() const;
    float Length() const;
    // Shorter than a millionth.
    bool IsZero() const;
};
