/*
 * Looks up cosine and sine in one shared table, rounding radians to the nearest entry, and sums
 * polynomials term by term.
 */
#include "media/FastMath.h"

#include <array>
#include <cmath>

namespace {

constexpr int kTableSize = 4096;
// kTableSize divided by two pi, so the two must change together.
constexpr float kEntriesPerRadian = 651.8986f;
constexpr float kQuarterTurn = 1.5707964f;

const std::array<float, kTableSize>& CosineTable()
{
    static const std::array<float, kTableSize> table = [] {
        std::array<float, kTableSize> entries {};
        for (int i = 0; i < kTableSize; ++i)
            entries[i] = static_cast<float>(std::cos(2.0 * M_PI * i / kTableSize));
        return entries;
    }();
    return table;
}

}

float FastCos(float angle)
{
    // The mask wraps whole turns and negative angles into the table: -pi/2 gives -1024, which
    // becomes 3072, where the cosine is about 0.
    long index = std::lrintf(angle * kEntriesPerRadian);
    return CosineTable()[static_cast<size_t>(index & (kTableSize - 1))];
}

float FastSin(float angle)
{
    return FastCos(angle - kQuarterTurn);
}

float EvaluatePolynomial(const std::vector<float>& coefficients, float x)
{
    float sum = 0;
    float power = 1;
    for (float coefficient : coefficients) {
        sum += coefficient * power;
        power *= x;
    }
    return sum;
}
