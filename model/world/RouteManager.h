#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "core/util/Matrix.h"

#include <cstdint>
#include <vector>

// A breadth-first wave over a cost matrix from one start cell, eight directions without cutting corners;
// any number of path queries walk it back.
class RouteManager : public Object {
public:
    static constexpr int32_t kBlocked = 999999999;

    // Costs hold 0 (free) and kBlocked; the caller's matrix is left as it is.
    RouteManager(const IntrusivePtr<Matrix<int32_t>>& costs, const CellPoint& start);

    // Start first; empty when the target is not reached. A blocked target is left out and the route stops
    // as soon as it touches it.
    std::vector<CellPoint> GetPath(const CellPoint& target, bool allowCorner) const;
    bool IsInBounds(const CellPoint& cell) const;
    bool IsBlocked(const CellPoint& cell) const;
    // Appends the straight line of cells, both ends included.
    static void GetLineCells(const CellPoint& from, const CellPoint& to, std::vector<CellPoint>& cells);

    const IntrusivePtr<Matrix<int32_t>>& GetWave() const { return m_wave; }
    const CellPoint& GetStart() const { return m_start; }

private:
    void Spread(int32_t x, int32_t y);
    // The cell at that index of the grid, inside it, lies at (x, y).
    void Relax(int32_t index, int32_t x, int32_t y, int32_t value);
    // Inside and blocked.
    bool IsWallValue(int32_t x, int32_t y) const;
    bool FindStepBack(const CellPoint& current, bool allowCorner, CellPoint& best) const;
    void TrimAtBlockedTarget(std::vector<CellPoint>& path, const CellPoint& target) const;

    CellPoint m_start;
    IntrusivePtr<Matrix<int32_t>> m_wave;
    std::vector<CellPoint> m_frontier;
    std::vector<CellPoint> m_next;
};
