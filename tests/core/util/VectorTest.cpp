/*
 * Checks the arithmetic of three vector types, mostly with exact comparison for whole numbers and
 * with a tolerance where rounding may enter. The two float vectors share one angle convention,
 * while the cell type stores 16-bit coordinates that wrap around.
 */
#include "core/util/CellPoint.h"
#include "core/util/Vector2.h"
#include "core/util/Vector3.h"

#include <gtest/gtest.h>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TEST(Vector3, LengthAndNormalisation)
{
    Vector3 v(3, 4, 0);
    EXPECT_FLOAT_EQ(v.Length(), 5);
    EXPECT_FLOAT_EQ(v.Normalize(), 5);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    EXPECT_EQ(v.z, 0);

    // A zero vector has no direction, so both calls return the old length 0 and leave it
    // unchanged.
    Vector3 zero;
    EXPECT_EQ(zero.Normalize(), 0);
    EXPECT_EQ(zero.SetLength(10), 0);
    EXPECT_EQ(zero, Vector3());

    Vector3 scaled(0, 2, 0);
    EXPECT_FLOAT_EQ(scaled.SetLength(10), 2);
    EXPECT_FLOAT_EQ(scaled.y, 10);
}

TEST(Vector3, ZeroThreshold)
{
    EXPECT_TRUE(Vector3(1e-7f, 0, 0).IsZero());
    EXPECT_FALSE(Vector3(2e-6f, 0, 0).IsZero());
}

TEST(Vector3, HeadingAngle)
{
    // The expected angles equal atan2(y, x) + pi: for (0, -1) that is -pi/2 + pi = pi/2, and for
    // (-1, 0) it is a full 2 pi rather than 0. The zero vector is the exception and gives 0.
    struct Case {
        Vector3 v;
        float angle;
    } cases[] = {
        { { -1, 0, 0 }, 6.2831855f },
        { { 0, -1, 0 }, kPi / 2 },
        { { 1, 0, 0 }, kPi },
        { { 0, 1, 0 }, 3 * kPi / 2 },
        { { 0, 0, 0 }, 0 },
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.v.HeadingAngle(), c.angle) << c.v.x << "," << c.v.y;
}

TEST(Vector3, ArithmeticAndIndexing)
{
    Vector3 a(1, 2, 3);
    Vector3 b(4, 5, 6);
    EXPECT_EQ(a + b, Vector3(5, 7, 9));
    EXPECT_EQ(b - a, Vector3(3, 3, 3));
    EXPECT_EQ(a * 2, Vector3(2, 4, 6));
    Vector3 c = a;
    c += b;
    EXPECT_EQ(c, Vector3(5, 7, 9));
    c -= a;
    EXPECT_EQ(c, b);
    a[2] = 9;
    EXPECT_EQ(a.z, 9);
    EXPECT_FLOAT_EQ(a.Dot(b), 4 + 10 + 54);
}

TEST(Vector2, LengthAngleAndArithmetic)
{
    EXPECT_FLOAT_EQ(Vector2(3, 4).Length(), 5);
    EXPECT_EQ(Vector2(3, 4) - Vector2(1, 1), Vector2(2, 3));
    EXPECT_FLOAT_EQ(Vector2(0, -1).GetAngle(), kPi / 2);
    EXPECT_FLOAT_EQ(Vector2(1, 0).GetAngle(), kPi);
    EXPECT_EQ(Vector2().GetAngle(), 0);
    EXPECT_FLOAT_EQ(Vector2(2, 3).Dot(Vector2(4, 5)), 23);
}

TEST(CellPoint, WrapsInSixteenBits)
{
    // 30000 * 2 = 60000 is beyond 32767, so it wraps to 60000 - 65536 = -5536.
    EXPECT_EQ(CellPoint(30000, 0) * 2, CellPoint(-5536, 0));
    EXPECT_EQ(CellPoint(32767, 1) + CellPoint(1, 1), CellPoint(-32768, 2));
    EXPECT_EQ(CellPoint(70000, 0).x, 4464);
    CellPoint inPlace(30000, -20000);
    inPlace *= 2;
    EXPECT_EQ(inPlace, CellPoint(-5536, 25536));
    // -5536 + 32768 = 27232 is back in range, although 32768 itself is not.
    inPlace -= CellPoint(-32768, 0);
    EXPECT_EQ(inPlace, CellPoint(27232, 25536));
    EXPECT_FLOAT_EQ(CellPoint(3, 4).Length(), 5.0f);
    EXPECT_EQ(CellPoint(0, 0).Length(), 0.0f);
}

}
