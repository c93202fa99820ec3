/*
 * Vector arithmetic in three floats, built in layers: Dot gives LengthSquared, that gives Length,
 * and the scaling and angle methods start from Length. Scaling skips only an exact zero length,
 * while the angle methods treat anything shorter than 1e-6 as zero.
 */
#include "core/util/Vector3.h"

#include <cmath>

namespace {

constexpr float kVector3TwoPi = 6.2831855f;
constexpr float kVector3ZeroLength = 1e-6f;

}

Vector3& Vector3::operator+=(const Vector3& other)
{
    x += other.x;
    y += other.y;
    z += other.z;
    return *this;
}

Vector3& Vector3::operator-=(const Vector3& other)
{
    x -= other.x;
    y -= other.y;
    z -= other.z;
    return *this;
}

Vector3 Vector3::operator+(const Vector3& other) const
{
    Vector3 result = *this;
    return result += other;
}

Vector3 Vector3::operator-(const Vector3& other) const
{
    Vector3 result = *this;
    return result -= other;
}

Vector3 Vector3::operator*(float factor) const
{
    return { x * factor, y * factor, z * factor };
}

float Vector3::Dot(const Vector3& other) const
{
    float sum = x * other.x;
    sum += y * other.y;
    sum += z * other.z;
    return sum;
}

float Vector3::LengthSquared() const
{
    return Dot(*this);
}

float Vector3::Length() const
{
    float square = LengthSquared();
    return square == 0 ? 0.0f : std::sqrt(square);
}

float Vector3::Normalize()
{
    float length = Length();
    if (length != 0) {
        x /= length;
        y /= length;
        z /= length;
    }
    return length;
}

// Scales by new over old length and returns the old one: (3, 0, 4) set to 10 has factor 2 and
// becomes (6, 0, 8), returning 5. A negative length reverses the direction; a zero vector stays
// zero.
float Vector3::SetLength(float length)
{
    float old = Length();
    if (old != 0) {
        float factor = length / old;
        x *= factor;
        y *= factor;
        z *= factor;
    }
    return old;
}

bool Vector3::IsZero() const
{
    return Length() < kVector3ZeroLength;
}

// In (0, 2 pi]: the direction of -x gives 2 pi.
float Vector3::HeadingAngle() const
{
    if (IsZero())
        return 0;
    Vector3 n = *this;
    n.Normalize();
    // -n.x is the dot product with (-1, 0, 0).
    float angle = std::acos(-n.x);
    return n.y < 0 ? angle : kVector3TwoPi - angle;
}

void Vector3::RotateXY(float angle)
{
    if (IsZero())
        return;
    float c = std::cos(angle);
    float s = std::sin(angle);
    // Held apart because the next line still needs the old x.
    float turnedX = x * c - y * s;
    y = x * s + y * c;
    x = turnedX;
}
