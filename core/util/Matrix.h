#pragma once

#include "core/object/BaseCounted.h"
#include "core/util/CellPoint.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The warning of an access outside a matrix.
void LogMatrixOutOfBounds(int32_t x, int32_t y);

// A width x height grid, element (x, y) at x + y * width. Matrix<int32_t> holds the battle map's layers and the
// route costs; a matrix of counted pointers holds one reference per element.
template<typename T>
class Matrix : public Object {
public:
    // Integer elements start as 0, counted ones empty.
    Matrix(int32_t width, int32_t height)
        : m_data(ElementCount(width, height))
        , m_width(m_data.empty() ? 0 : width)
        , m_height(m_data.empty() ? 0 : height)
    {
    }
    Matrix(const Matrix& other)
        : Object(other)
        , m_data(other.m_data)
        , m_width(other.m_width)
        , m_height(other.m_height)
    {
    }
    Matrix& operator=(const Matrix&) = delete;

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }

    bool IsInside(int32_t x, int32_t y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height; }
    bool IsInsidePoint(const CellPoint& cell) const { return IsInside(cell.x, cell.y); }

    // Outside the grid: a log line and a spare element, never memory outside the array.
    T& At(int32_t x, int32_t y)
    {
        if (IsInside(x, y))
            return m_data[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_width)];
        return OutOfBounds(x, y);
    }
    const T& At(int32_t x, int32_t y) const { return const_cast<Matrix*>(this)->At(x, y); }
    T& AtPoint(const CellPoint& cell) { return At(cell.x, cell.y); }
    const T& AtPoint(const CellPoint& cell) const { return At(cell.x, cell.y); }

    // Taken by value: the old elements may hold the only other reference to it.
    void Fill(T value) { std::fill(m_data.begin(), m_data.end(), value); }

    T* Data() { return m_data.data(); }
    const T* Data() const { return m_data.data(); }

private:
    static size_t ElementCount(int32_t width, int32_t height)
    {
        if (width <= 0 || height <= 0)
            return 0;
        return static_cast<size_t>(width) * static_cast<size_t>(height);
    }

    T& OutOfBounds(int32_t x, int32_t y)
    {
        LogMatrixOutOfBounds(x, y);
        m_spare = T();
        return m_spare;
    }

    std::vector<T> m_data;
    int32_t m_width { 0 };
    int32_t m_height { 0 };
    T m_spare {};
};
