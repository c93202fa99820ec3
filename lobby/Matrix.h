#pragma once

#include "core/object/BaseCounted.h"
#include "core/util/CellPoint.h"

#include <cstdint>
#include <vector>

// A width x height grid of signed 32-bit values, element (x, y) at x + y * width.
class Matrix : public Object {
public:
    // The contents start as 0.
    Matrix(int32_t width, int32_t height);
    Matrix(const Matrix& other);
    Matrix& operator=(const Matrix&) = delete;

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }

    bool IsInside(int32_t x, int32_t y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height; }
    bool IsInsidePoint(const CellPoint& cell) const { return IsInside(cell.x, cell.y); }

    // Outside the grid: a log line and a spare element, never memory outside the array.
    int32_t& At(int32_t x, int32_t y)
    {
        if (IsInside(x, y))
            return m_data[x + y * m_width];
        return OutOfBounds(x, y);
    }
    int32_t At(int32_t x, int32_t y) const { return const_cast<Matrix*>(this)->At(x, y); }
    int32_t& AtPoint(const CellPoint& cell) { return At(cell.x, cell.y); }
    int32_t AtPoint(const CellPoint& cell) const { return At(cell.x, cell.y); }

    void Fill(int32_t value);

    int32_t* Data() { return m_data.data(); }
    const int32_t* Data() const { return m_data.data(); }

private:
    int32_t& OutOfBounds(int32_t x, int32_t y);

    std::vector<int32_t> m_data;
    int32_t m_width { 0 };
    int32_t m_height { 0 };
    int32_t m_spare { 0 };
};
