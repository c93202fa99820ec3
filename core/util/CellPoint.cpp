/*
 * Derives a cell vector's length from its squared length, in float.
 */
#include "core/util/CellPoint.h"

#include <cmath>

float CellPoint::LengthSquared() const
{
    // Each square fits an int, but the sum of two can reach 2^31, so they are added as floats.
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
