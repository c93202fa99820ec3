/*
 * Creates, copies and fills the grid and answers accesses outside it.
 */
#include "lobby/Matrix.h"

#include "core/log/LogLine.h"

#include <algorithm>

namespace {

size_t ElementCount(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Widened before multiplying, so the product does not overflow 32 bits.
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

}

// Both sides follow from the array, which is declared and so built first: Matrix(5, -1) becomes 0
// x 0, not 5 wide.
Matrix::Matrix(int32_t width, int32_t height)
    : m_data(ElementCount(width, height), 0)
    , m_width(m_data.empty() ? 0 : width)
    , m_height(m_data.empty() ? 0 : height)
{
}

Matrix::Matrix(const Matrix& other)
    : Object(other)
    , m_data(other.m_data)
    , m_width(other.m_width)
    , m_height(other.m_height)
{
}

void Matrix::Fill(int32_t value)
{
    std::fill(m_data.begin(), m_data.end(), value);
}

int32_t& Matrix::OutOfBounds(int32_t x, int32_t y)
{
    LogLine(LogLevelWarning) << "Matrix: access to element out bounds: " << x << ", " << y;
    // Cleared each time, so a value written through an earlier bad access is not read back.
    m_spare = 0;
    return m_spare;
}
