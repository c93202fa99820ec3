/*
 * Checks that a matrix keeps its elements row by row, that a copy has elements of its own, and
 * that an access out of bounds is logged without changing the contents.
 */
#include "core/app/Application.h"
#include "lobby/Matrix.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(Matrix, ElementsLieRowByRowAndACopyIsIndependent)
{
    Matrix matrix(3, 2);
    matrix.Fill(7);
    matrix.At(2, 1) = 9;
    // In a matrix 3 wide, (2, 1) is index 2 + 1 * 3 = 5, the last of six.
    EXPECT_EQ(matrix.Data()[2 + 1 * 3], 9);
    EXPECT_EQ(matrix.AtPoint(CellPoint(0, 1)), 7);

    Matrix copy(matrix);
    copy.At(0, 0) = 1;
    EXPECT_EQ(matrix.At(0, 0), 7);
    EXPECT_EQ(copy.At(2, 1), 9);
}

TEST(Matrix, AccessOutsideLogsAndLeavesTheElementsAlone)
{
    Application::Instance();
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    Matrix matrix(4, 3);
    matrix.Fill(5);
    EXPECT_TRUE(matrix.IsInside(3, 2));
    const CellPoint outside[] = { { 4, 0 }, { 0, 3 }, { -1, 0 }, { 0, -1 } };
    for (const CellPoint& cell : outside) {
        EXPECT_FALSE(matrix.IsInsidePoint(cell));
        // The write must land outside the twelve elements, which the last loop finds still at 5.
        matrix.AtPoint(cell) = 99;
        EXPECT_TRUE(capture->ContainsAtLevel(
            "Matrix: access to element out bounds: " + std::to_string(cell.x) + ", " + std::to_string(cell.y),
            LogLevelWarning.value))
            << cell.x << "," << cell.y;
    }
    size_t warnings = 0;
    for (const LogCapture::Entry& entry : capture->GetEntries())
        warnings += entry.level == LogLevelWarning.value;
    EXPECT_EQ(warnings, 4u);
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(matrix.Data()[i], 5);
}

TEST(Matrix, AnEmptyMatrixHasNoInside)
{
    Matrix empty(0, 0);
    EXPECT_FALSE(empty.IsInside(0, 0));
    empty.Fill(3);
    // A negative width is taken as 0, so no cell is inside.
    Matrix negative(-2, 5);
    EXPECT_EQ(negative.GetWidth(), 0);
    EXPECT_FALSE(negative.IsInside(0, 0));
}

}
