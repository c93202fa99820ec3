/*
 * Gathers numeric helpers with defined results at the edges: saturating conversion and sums,
 * comparison within a tolerance, rounding to a step and a polynomial fit. FitPolynomial sets up
 * one equation per point with Power, swaps rows to move zeros off the diagonal, eliminates
 * downwards and then substitutes back.
 */
#include "core/util/MathHelpers.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr float kPivotEpsilon = 1e-7f;

// Squares the base once per bit of the exponent: for 5, binary 101, it multiplies base by base^4.
// Exponent 0 gives 1 even for base 0, as the constant term of the fit needs.
float Power(float base, int exponent)
{
    float result = 1.0f;
    while (exponent > 0) {
        if (exponent & 1)
            result *= base;
        base *= base;
        exponent >>= 1;
    }
    return result;
}

bool IsZeroPivot(float value)
{
    return std::fabs(value) <= kPivotEpsilon;
}

}

bool IsNearlyEqual(float a, float b, float epsilon)
{
    // Two equal infinities compare as different, since their difference is not a number.
    float difference = a - b;
    return std::fabs(difference) <= epsilon;
}

int32_t SaturatingInt(double value)
{
    // Tested first: not-a-number fails both limit comparisons and would reach the cast, whose
    // result is then undefined.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int64_t SaturatingAdd(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // A sum overflows only when both operands have the same sign, so the sign of b tells the
    // direction.
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t SaturatingSub(int64_t a, int64_t b)
{
    int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference))
        return difference;
    // A difference overflows upwards only when b is negative.
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

float RoundToStep(float value, float step)
{
    // The quotient and the half are added in double precision and rounded once, as the server does.
    float shifted = static_cast<float>(static_cast<double>(value) / step + 0.5);
    // Halves go up on both sides of zero: with step 1, 2.5 gives 3 and -2.5 gives -2.
    float whole = std::floor(shifted);
    return whole * step;
}

int FitPolynomial(std::vector<Vector2> points, std::vector<float>& coefficients)
{
    const size_t n = points.size();
    if (n == 0)
        return 1;
    std::vector<std::vector<float>> a(n, std::vector<float>(n));
    std::vector<float> y(n);
    for (size_t j = 0; j < n; ++j) {
        for (size_t k = 0; k < n; ++k)
            a[j][k] = Power(points[j].x, static_cast<int>(k));
        y[j] = points[j].y;
    }

    for (size_t k = 0; k < n; ++k) {
        if (!IsZeroPivot(a[k][k]))
            continue;
        for (size_t l = 0; l < n; ++l) {
            // Both rows must have a usable value in their new place, so a swap does not repair one
            // pivot by spoiling another.
            if (l != k && !IsZeroPivot(a[l][k]) && !IsZeroPivot(a[k][l])) {
                std::swap(a[k], a[l]);
                std::swap(y[k], y[l]);
                break;
            }
        }
    }

    for (size_t h = 0; h + 1 < n; ++h) {
        // Two points with the same x have equal rows in the matrix; elimination turns one into
        // zeros, which shows here or at the last pivot.
        if (IsZeroPivot(a[h][h]))
            return 1;
        for (size_t r = h + 1; r < n; ++r) {
            float factor = a[r][h] / a[h][h];
            for (size_t column = h; column < n; ++column)
                a[r][column] -= factor * a[h][column];
            y[r] -= factor * y[h];
        }
    }
    if (IsZeroPivot(a[n - 1][n - 1]))
        return 1;

    std::vector<float> c(n);
    // The last unknown stands alone in its row, so solving goes upwards; testing before the
    // decrement lets the unsigned index end at 0.
    for (size_t j = n; j-- > 0;) {
        float sum = y[j];
        for (size_t k = j + 1; k < n; ++k)
            sum -= a[j][k] * c[k];
        c[j] = sum / a[j][j];
    }
    coefficients.insert(coefficients.end(), c.begin(), c.end());
    return 0;
}
