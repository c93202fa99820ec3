/*
 * Declares a plain value type whose operators return new vectors, except += and Normalize, which
 * change it.
 */
#pragma once

// Two floats: screen points, offsets and sizes.
struct Vector2 {
    float x { 0 };
    float y { 0 };

    Vector2() = default;
    Vector2(float x, float y)
        : x(x)
        , y(y)
    {
    }

    Vector2& operator+=(const Vector2& other);
    Vector2 operator+(const Vector2& other) const;
    Vector2 operator-(const Vector2& other) const;
    Vector2 operator*(float factor) const;
    // Compares exactly, without tolerance.
    bool operator==(const Vector2&) const = default;

    float Dot(const Vector2& other) const;
    float Length() const;
    // Returns the length before the change; a zero vector stays zero.
    float Normalize();
    bool IsZero() const;
    float GetAngle() const;
};
