/*
 * Checks float comparison with a tolerance, rounding to a multiple of a step, and fitting a
 * polynomial through points, where 0 means success and 1 failure.
 */
#include "core/util/MathHelpers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(MathHelpers, IsNearlyEqual)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The tolerance is inclusive: the difference is exactly 0.25, which binary floats hold without
    // error.
    EXPECT_TRUE(IsNearlyEqual(0.5f, 0.25f, 0.25f));
    EXPECT_FALSE(IsNearlyEqual(0.5f, 0.25f, 0.2f));
    EXPECT_TRUE(IsNearlyEqual(1.0f, 1.0005f, 0.001f));
    EXPECT_FALSE(IsNearlyEqual(nan, nan, 1.0f));
    EXPECT_FALSE(IsNearlyEqual(1.0f, nan, 1.0f));
}

TEST(MathHelpers, RoundToStep)
{
    EXPECT_EQ(RoundToStep(0.26f, 0.5f), 0.5f);
    // Here -0.25 / 0.5 is -0.5, a tie that goes to 0; std::round would go away from zero and give
    // -0.5.
    EXPECT_EQ(RoundToStep(-0.25f, 0.5f), 0.0f);
    EXPECT_EQ(RoundToStep(7.4f, 2.0f), 8.0f);
    EXPECT_EQ(RoundToStep(-1.3f, 1.0f), -1.0f);
}

TEST(MathHelpers, FitPolynomialThroughPoints)
{
    std::vector<float> coefficients { 9.0f };
    ASSERT_EQ(FitPolynomial({ { 0, 1 }, { 1, 3 }, { 2, 7 } }, coefficients), 0);
    // Coefficients are appended, lowest power first, so the 9 stays in front of 1 + x + x^2.
    EXPECT_EQ(coefficients, (std::vector<float> { 9.0f, 1.0f, 1.0f, 1.0f }));

    // A thrown projectile's arc: y = 2 - 3x + 0.5x^2, with x = 0 first so the pivot needs a row swap.
    coefficients.clear();
    ASSERT_EQ(FitPolynomial({ { 0, 2 }, { 2, -2 }, { 4, -2 }, }, coefficients), 0);
    ASSERT_EQ(coefficients.size(), 3u);
    EXPECT_NEAR(coefficients[0], 2.0f, 1e-5f);
    EXPECT_NEAR(coefficients[1], -3.0f, 1e-5f);
    EXPECT_NEAR(coefficients[2], 0.5f, 1e-5f);

    coefficients.clear();
    ASSERT_EQ(FitPolynomial({ { 5, 4 } }, coefficients), 0);
    EXPECT_EQ(coefficients, std::vector<float> { 4.0f });
}

TEST(MathHelpers, FitPolynomialFailsOnSharedX)
{
    const std::vector<std::vector<Vector2>> failing = {
        { { 1, 1 }, { 1, 2 }, { 2, 3 } },
        { { 1, 1 }, { 1, 2 } },
        {},
    };
    // Two points with one x, or no points at all, give no polynomial, and a failure must leave the
    // caller's vector as it was.
    for (const std::vector<Vector2>& points : failing) {
        std::vector<float> coefficients { 9.0f };
        EXPECT_EQ(FitPolynomial(points, coefficients), 1) << points.size();
        EXPECT_EQ(coefficients, std::vector<float> { 9.0f });
    }
}

}
