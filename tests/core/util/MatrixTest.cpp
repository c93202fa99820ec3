/*
 * Checks Matrix as a grid of plain numbers and as a grid of counted pointers. Access outside the
 * grid does not stop the program: it logs a warning and returns a spare element, so a stray write
 * misses the real cells. With counted pointers the tests follow GetRefCount to see when cells and
 * the spare take and drop references.
 */
#include "core/app/Application.h"
#include "core/object/IntrusivePtr.h"
#include "core/util/Matrix.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(Matrix, ElementsLieRowByRowAndACopyIsIndependent)
{
    Matrix<int32_t> matrix(3, 2);
    matrix.Fill(7);
    matrix.At(2, 1) = 9;
    // A cell lies at x + y * width, so (2, 1) in a matrix 3 wide is element 5.
    EXPECT_EQ(matrix.Data()[2 + 1 * 3], 9);
    EXPECT_EQ(matrix.AtPoint(CellPoint(0, 1)), 7);

    Matrix<int32_t> copy(matrix);
    copy.At(0, 0) = 1;
    EXPECT_EQ(matrix.At(0, 0), 7);
    EXPECT_EQ(copy.At(2, 1), 9);
}

TEST(Matrix, AccessOutsideLogsAndLeavesTheElementsAlone)
{
    Application::Instance();
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    Matrix<int32_t> matrix(4, 3);
    matrix.Fill(5);
    EXPECT_TRUE(matrix.IsInside(3, 2));
    // One cell just past each of the four edges.
    const CellPoint outside[] = { { 4, 0 }, { 0, 3 }, { -1, 0 }, { 0, -1 } };
    for (const CellPoint& cell : outside) {
        EXPECT_FALSE(matrix.IsInsidePoint(cell));
        matrix.AtPoint(cell) = 99;
        EXPECT_TRUE(capture->ContainsAtLevel(
            "Matrix: access to element out bounds: " + std::to_string(cell.x) + ", " + std::to_string(cell.y),
            LogLevelWarning.value))
            << cell.x << "," << cell.y;
    }
    size_t warnings = 0;
    for (const LogCapture::Entry& entry : capture->GetEntries())
        warnings += entry.level == LogLevelWarning.value;
    // Each cell was both tested with IsInsidePoint and accessed, yet there are four warnings and
    // not eight: the test itself logs nothing.
    EXPECT_EQ(warnings, 4u);
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(matrix.Data()[i], 5);
}

TEST(Matrix, AnEmptyMatrixHasNoInside)
{
    Matrix<int32_t> empty(0, 0);
    EXPECT_FALSE(empty.IsInside(0, 0));
    empty.Fill(3);
    // A negative size gives width 0 instead of a huge allocation.
    Matrix<int32_t> negative(-2, 5);
    EXPECT_EQ(negative.GetWidth(), 0);
    EXPECT_FALSE(negative.IsInside(0, 0));
}

// Any counted object stands in for the global map's cells.
class Token : public Object {
public:
    // The counter is held by reference, so it has to outlive the token.
    explicit Token(int32_t& destroyed)
        : m_destroyed(destroyed)
    {
    }
    ~Token() override { ++m_destroyed; }

private:
    int32_t& m_destroyed;
};

using TokenMatrix = Matrix<IntrusivePtr<Token>>;

TEST(Matrix, CountedElementsStartEmptyAndEachHoldsItsOwnReference)
{
    int32_t destroyed = 0;
    auto first = MakeCounted<Token>(destroyed);
    auto second = MakeCounted<Token>(destroyed);
    {
        auto matrix = MakeCounted<TokenMatrix>(3, 2);
        EXPECT_EQ(matrix->At(2, 1), nullptr);
        matrix->Fill(first);
        // Six cells and the local pointer.
        EXPECT_EQ(first->GetRefCount(), 6 + 1);
        EXPECT_EQ(matrix->AtPoint(CellPoint(1, 1)), first);

        matrix->Fill(second);
        EXPECT_EQ(first->GetRefCount(), 1) << "the old referents are released";
        EXPECT_EQ(second->GetRefCount(), 6 + 1);

        matrix->At(0, 0) = first;
        // One cell and the local pointer hold first; second keeps five cells and its own pointer.
        EXPECT_EQ(first->GetRefCount(), 2);
        EXPECT_EQ(second->GetRefCount(), 6);
    }
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(second->GetRefCount(), 1);
    EXPECT_EQ(destroyed, 0);
}

TEST(Matrix, FillingWithTheOnlyReferenceOfAnElementKeepsIt)
{
    int32_t destroyed = 0;
    TokenMatrix matrix(2, 2);
    matrix.At(1, 1) = MakeCounted<Token>(destroyed);
    // The value passed is itself one of the cells being overwritten, and no pointer outside the
    // matrix holds the token. It must stay alive throughout the fill, after which the four cells
    // account for all four references.
    matrix.Fill(matrix.At(1, 1));
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(matrix.At(0, 0)->GetRefCount(), 4);

    matrix.Fill(nullptr);
    EXPECT_EQ(destroyed, 1) << "the last element's release deletes the cell";
    EXPECT_EQ(matrix.At(1, 1), nullptr);
}

TEST(Matrix, CountedAccessOutsideGivesAnEmptySpareThatTakesNoElement)
{
    Application::Instance();
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    int32_t destroyed = 0;
    auto token = MakeCounted<Token>(destroyed);
    {
        TokenMatrix matrix(2, 2);
        EXPECT_EQ(matrix.At(2, 0), nullptr);
        // The spare takes the reference, so the count rises to 2 although no cell changes. The
        // next access outside empties it and brings the count back to 1.
        matrix.At(-1, 0) = token;
        EXPECT_EQ(token->GetRefCount(), 2);
        EXPECT_EQ(matrix.At(0, 5), nullptr) << "the spare is emptied on every access outside";
        EXPECT_EQ(token->GetRefCount(), 1);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(matrix.Data()[i], nullptr);
        EXPECT_EQ(capture->TextsFromLevel(LogLevelWarning.value),
            "Matrix: access to element out bounds: 2, 0\nMatrix: access to element out bounds: -1, 0\n"
            "Matrix: access to element out bounds: 0, 5\n");
        // Left in the spare on purpose, so that the end of the block shows the matrix releasing
        // it.
        matrix.At(5, 5) = token;
    }
    EXPECT_EQ(token->GetRefCount(), 1) << "the spare's reference goes with the matrix";
}

}
