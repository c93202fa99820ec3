/*
 * Finds routes on a grid by flooding it from one start cell. The constructor numbers the cells
 * ring by ring, with 1 at the start and one more for each step, and GetPath walks from a target
 * down those numbers back to the start. One flood therefore serves many targets, but only for the
 * start and the costs it was built with. GetLineCells is independent of this and lists the cells
 * along a straight line.
 */
#include "model/world/RouteManager.h"

#include <cmath>
#include <cstdlib>
#include <deque>

RouteManager::RouteManager(const IntrusivePtr<Matrix<int32_t>>& costs, const CellPoint& start)
    : m_start(start)
{
    // Without costs there is no wave; IsInBounds then answers false, so each cell counts as
    // blocked and each path is empty.
    if (!costs)
        return;
    // The wave overwrites cells, so it works on its own copy of the costs.
    m_wave = MakeCounted<Matrix<int32_t>>(*costs);
    if (!IsInBounds(start))
        return;
    // In the wave 0 means not reached, so counting starts at 1. The start's own cost is
    // overwritten, even if it was blocked.
    m_wave->AtPoint(start) = 1;
    m_frontier.push_back(start);
    while (!m_frontier.empty()) {
        m_next.clear();
        for (const CellPoint& cell : m_frontier)
            Spread(cell.x, cell.y);
        // Spread appends to m_next while m_frontier is being walked, so the two lists must stay
        // separate. Swapping them reuses their memory.
        m_frontier.swap(m_next);
    }
    m_next.clear();
}

// Works on the raw grid: this runs once per cell of the map.
void RouteManager::Spread(int32_t x, int32_t y)
{
    const int32_t width = m_wave->GetWidth();
    const int32_t* cells = m_wave->Data();
    int32_t here = x + y * width;
    int32_t value = cells[here] + 1;
    bool hasLeft = x > 0;
    bool hasRight = x < width - 1;
    bool hasUp = y > 0;
    bool hasDown = y < m_wave->GetHeight() - 1;
    if (hasRight)
        Relax(here + 1, x + 1, y, value);
    if (hasLeft)
        Relax(here - 1, x - 1, y, value);
    if (hasDown)
        Relax(here + width, x, y + 1, value);
    if (hasUp)
        Relax(here - width, x, y - 1, value);
    // The map's edge counts as a wall. This also guards the index: in the last column, here + 1
    // would already be the first cell of the next row.
    bool left = !hasLeft || cells[here - 1] == kBlocked;
    bool right = !hasRight || cells[here + 1] == kBlocked;
    bool up = !hasUp || cells[here - width] == kBlocked;
    bool down = !hasDown || cells[here + width] == kBlocked;
    // A diagonal step needs both cells beside it free, so the wave does not cut corners.
    if (!down && !right)
        Relax(here + width + 1, x + 1, y + 1, value);
    if (!up && !right)
        Relax(here - width + 1, x + 1, y - 1, value);
    if (!down && !left)
        Relax(here + width - 1, x - 1, y + 1, value);
    if (!up && !left)
        Relax(here - width - 1, x - 1, y - 1, value);
}

void RouteManager::Relax(int32_t index, int32_t x, int32_t y, int32_t value)
{
    int32_t& cell = m_wave->Data()[index];
    // A cell is entered when it is unreached or when the new value is lower; queuing only on such
    // a change is what lets the flood end.
    if (cell == kBlocked || (cell != 0 && cell <= value))
        return;
    cell = value;
    m_next.emplace_back(x, y);
}

bool RouteManager::IsWallValue(int32_t x, int32_t y) const
{
    return m_wave->At(x, y) == kBlocked;
}

bool RouteManager::IsInBounds(const CellPoint& cell) const
{
    return m_wave && m_wave->IsInsidePoint(cell);
}

bool RouteManager::IsBlocked(const CellPoint& cell) const
{
    return !IsInBounds(cell) || m_wave->AtPoint(cell) == kBlocked;
}

std::vector<CellPoint> RouteManager::GetPath(const CellPoint& target, bool allowCorner) const
{
    std::deque<CellPoint> path;
    // A target outside the map or never reached gives an empty path; the start itself gives a path
    // of one cell.
    if (IsInBounds(target) && m_wave->AtPoint(target) != 0) {
        if (m_wave->AtPoint(target) != kBlocked)
            path.push_front(target);
        CellPoint current = target;
        // Each step goes to a strictly lower value, so the walk ends. Cells are put in front,
        // which makes the result run from start to target.
        while (m_wave->AtPoint(current) > 1) {
            CellPoint step;
            if (!FindStepBack(current, allowCorner, step))
                return {};
            path.push_front(step);
            current = step;
        }
    }
    std::vector<CellPoint> result(path.begin(), path.end());
    TrimAtBlockedTarget(result, target);
    return result;
}

// The neighbour with the largest drop; among equal drops the last orthogonal one, else the first diagonal one.
bool RouteManager::FindStepBack(const CellPoint& current, bool allowCorner, CellPoint& best) const
{
    int32_t here = m_wave->AtPoint(current);
    bool found = false;
    int32_t bestDrop = 0;
    for (int32_t dx = -1; dx <= 1; ++dx) {
        for (int32_t dy = -1; dy <= 1; ++dy) {
            int32_t x = current.x + dx;
            int32_t y = current.y + dy;
            if (!m_wave->IsInside(x, y))
                continue;
            bool diagonal = dx != 0 && dy != 0;
            if (diagonal && !allowCorner && (IsWallValue(current.x, y) || IsWallValue(x, current.y)))
                continue;
            int32_t h = m_wave->At(x, y);
            // Leaves out unreached cells and, through h >= here, the current cell itself.
            if (h <= 0 || h >= here)
                continue;
            int32_t drop = here - h;
            bool orthogonal = (dx == 0) != (dy == 0);
            // With here = 5 and a 4 at (-1, -1), (-1, 0) and (0, -1), the scan first takes the
            // diagonal, then replaces it with (-1, 0) and finally with (0, -1).
            if (!found || drop > bestDrop || (orthogonal && drop == bestDrop)) {
                found = true;
                bestDrop = drop;
                best = CellPoint(x, y);
            }
        }
    }
    return found;
}

// The route only needs to reach a cell beside a blocked target.
void RouteManager::TrimAtBlockedTarget(std::vector<CellPoint>& path, const CellPoint& target) const
{
    if (!IsBlocked(target))
        return;
    // For a blocked target (5, 5) and a path ending (3, 4), (4, 4), (5, 4), the last cell goes
    // because (4, 4) already touches the target; (3, 4) does not, so the path ends at (4, 4). At
    // least one cell of a path stays.
    while (path.size() >= 2) {
        const CellPoint& beforeLast = path[path.size() - 2];
        if (std::abs(beforeLast.x - target.x) > 1 || std::abs(beforeLast.y - target.y) > 1)
            break;
        path.pop_back();
    }
}

void RouteManager::GetLineCells(const CellPoint& from, const CellPoint& to, std::vector<CellPoint>& cells)
{
    // Cells are appended, so whatever the caller's list holds already stays in it.
    cells.push_back(from);
    int16_t dx = static_cast<int16_t>(to.x - from.x);
    int16_t dy = static_cast<int16_t>(to.y - from.y);
    if (dx == 0 && dy == 0)
        return;
    int32_t lengthX = std::abs(dx);
    int32_t lengthY = std::abs(dy);
    // The longer axis advances one cell at a time, which leaves no gaps. From (0, 0) to (4, 2) the
    // slope is 0.5 and the cells between are (1, 1), (2, 1) and (3, 2).
    if (lengthX > lengthY) {
        float slope = static_cast<float>(dy) / static_cast<float>(lengthX);
        float y = from.y;
        int32_t step = dx > 0 ? 1 : -1;
        for (int32_t i = 1; i < lengthX; ++i) {
            y += slope;
            cells.emplace_back(from.x + i * step, static_cast<int32_t>(std::floor(y + 0.5f)));
        }
    } else {
        // Equal lengths come here as well; lengthY cannot be 0, since identical points have
        // returned above.
        float slope = static_cast<float>(dx) / static_cast<float>(lengthY);
        float x = from.x;
        int32_t step = dy > 0 ? 1 : -1;
        for (int32_t i = 1; i < lengthY; ++i) {
            x += slope;
            cells.emplace_back(static_cast<int32_t>(std::floor(x + 0.5f)), from.y + i * step);
        }
    }
    // The end is added as given, so rounding in the summed slope cannot shift it.
    cells.push_back(to);
}
