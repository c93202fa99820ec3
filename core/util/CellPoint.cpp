#include "core/util/CellPoint.h"

#include <cmath>

CellPoint& CellPoint::operator+=(const CellPoint& other)
{
    *this = CellPoint(x + other.x, y + other.y);
    return *this;
}

CellPoint& CellPoint::operator-=(const CellPoint& other)
{
    *this = CellPoint(x - other.x, y - other.y);
    return *this;
}

CellPoint& CellPoint::operator*=(int factor)
{
    *this = CellPoint(x * factor, y * factor);
    return *this;
}

CellPoint CellPoint::operator+(const CellPoint& other) const
{
    CellPoint result = *this;
    return result += other;
}

CellPoint CellPoint::operator-(const CellPoint& other) const
{
    CellPoint result = *this;
    return result -= other;
}

CellPoint CellPoint::operator*(int factor) const
{
    CellPoint result = *this;
    return result *= factor;
}

float CellPoint::LengthSquared() const
{
    float squareX = static_cast<float>(x * x);
    float squareY = static_cast<float>(y * y);
    return squareX + squareY;
}

float CellPoint::Length() const
{
    float square = LengthSquared();
    return square == 0 ? 0.0f : std::sqrt(square);
}

bool CellPoint::IsZero() const
{
    constexpr float kZeroLength = 0.000001f;
    return Length() < kZeroLength;
}
