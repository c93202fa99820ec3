/*
 * Plane vector arithmetic in floats. Length rests on Dot, and Normalize, IsZero and GetAngle rest
 * on Length; Normalize changes the vector itself, so GetAngle works on a copy.
 */
#include "core/util/Vector2.h"

#include <cmath>

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kZeroLength = 1e-6f;

}

Vector2& Vector2::operator+=(const Vector2& other)
{
    x += other.x;
    y += other.y;
    return *this;
}

Vector2 Vector2::operator+(const Vector2& other) const
{
    Vector2 result = *this;
    return result += other;
}

Vector2 Vector2::operator-(const Vector2& other) const
{
    return { x - other.x, y - other.y };
}

Vector2 Vector2::operator*(float factor) const
{
    return { x * factor, y * factor };
}

float Vector2::Dot(const Vector2& other) const
{
    return x * other.x + y * other.y;
}

float Vector2::Length() const
{
    float square = Dot(*this);
    return square == 0 ? 0.0f : std::sqrt(square);
}

float Vector2::Normalize()
{
    float length = Length();
    if (length != 0) {
        x /= length;
        y /= length;
    }
    return length;
}

bool Vector2::IsZero() const
{
    return Length() < kZeroLength;
}

float Vector2::GetAngle() const
{
    if (IsZero())
        return 0;
    Vector2 n = *this;
    n.Normalize();
    float angle = std::acos(n.Dot(Vector2(-1, 0)));
    // acos covers only half a turn, so the sign of y picks the half: (0, -1) gives pi/2, (1, 0)
    // gives pi, (0, 1) gives 3 pi/2.
    return n.y < 0 ? angle : kTwoPi - angle;
}
