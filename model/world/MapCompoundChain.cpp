/*
 * Builds a winding wall for a chain compound. GenerateChain runs the steps in order: draw a free
 * start, grow a path of straight runs to the right, left or down, straighten it, put corner pieces
 * on its bends and fill the runs with wall pieces. Ground is read while the path is sought and
 * written once a path exists, so a refusal leaves it unchanged. The order of the random draws is
 * part of the result: an added or dropped draw changes the walls that follow from the same random
 * state.
 */
#include "model/world/MapCompound.h"

#include <algorithm>

namespace {

// The start counts too, so a path has at most six runs before it is straightened.
constexpr size_t kMaxPathPoints = 7;
constexpr int32_t kWallGround = 4;
constexpr int32_t kDirectionCount = 3;
// Right, left, down. AddChainSegment picks entries by index, so the order matters, and with no way
// up the corners need just four cases.
const CellPoint kDirections[kDirectionCount] = { CellPoint(1, 0), CellPoint(-1, 0), CellPoint(0, 1) };

int32_t Sign(int32_t value)
{
    return (value > 0) - (value < 0);
}

bool SharesLine(const CellPoint& a, const CellPoint& b, const CellPoint& c)
{
    return (a.x == b.x && c.x == b.x) || (a.y == b.y && c.y == b.y);
}

// Drops interior points whose neighbours continue their line, from the front, until none is left.
void Straighten(std::vector<CellPoint>& path)
{
    bool removed = true;
    while (removed) {
        removed = false;
        for (size_t i = 1; i + 1 < path.size(); ++i) {
            // A run that turns back on itself is folded as well: x 5, 15, 8 on one row becomes 5,
            // 8. The two ends of the path stay.
            if (SharesLine(path[i - 1], path[i], path[i + 1])) {
                path.erase(path.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
                // The erase shifts the points behind it, so the scan starts anew from the front.
                break;
            }
        }
    }
}

}

bool MapCompound::GenerateChain(const Matrix<int32_t>& passability, Matrix<int32_t>& ground, Random& random, MapItemList& items) const
{
    items.clear();
    const IntrusivePtr<MapObjectProto>& wallRight = chainPieces[kWallRight];
    if (!chainPieces[kWallLeft] || !wallRight)
        return false;
    // These sizes would divide by zero below.
    if (passability.GetWidth() < 2 || passability.GetHeight() < 3 || wallRight->width < 1)
        return false;
    CellPoint start;
    if (!FindChainStart(passability, ground, random, start))
        return false;
    std::vector<CellPoint> path = GrowChainPath(passability, ground, random, start);
    if (path.size() < 2)
        return false;
    Straighten(path);
    AddChainCorners(path, items);
    for (size_t s = 0; s + 1 < path.size(); ++s)
        AddChainSegment(path[s], path[s + 1], ground, random, items);
    return true;
}

bool MapCompound::FindChainStart(
    const Matrix<int32_t>& passability, const Matrix<int32_t>& ground, Random& random, CellPoint& start) const
{
    int16_t width = static_cast<int16_t>(passability.GetWidth());
    int16_t height = static_cast<int16_t>(passability.GetHeight());
    uint32_t spanX = static_cast<uint32_t>(width / 2);
    uint32_t spanY = static_cast<uint32_t>(2 * (height / 3));
    // On a 40 by 30 map x falls in 10..29 and y in 2..21. The limit is tested after the draws, so
    // a failure has used 201 pairs of them.
    for (int32_t attempt = 1;; ++attempt) {
        int32_t x = static_cast<int32_t>(random.Next() % spanX) + width / 4;
        int32_t y = static_cast<int32_t>(random.Next() % spanY) + 2;
        if (attempt > kChainStartAttempts)
            return false;
        start = CellPoint(x, y);
        // A map three cells high can draw a row below its last one.
        if (passability.IsInsidePoint(start) && passability.AtPoint(start) == 0
            && IsGroundAllowed(ground.AtPoint(start)))
            return true;
    }
}

std::vector<CellPoint> MapCompound::GrowChainPath(
    const Matrix<int32_t>& passability, const Matrix<int32_t>& ground, Random& random, const CellPoint& start) const
{
    const int32_t w = chainPieces[kWallRight]->width;
    std::vector<CellPoint> path { start };
    while (path.size() < kMaxPathPoints) {
        CellPoint current = path.back();
        int32_t steps[kDirectionCount] = {};
        for (int32_t k = 0; k < kDirectionCount; ++k) {
            int32_t n = CountFreeSteps(passability, ground, current, kDirections[k]);
            // The draw gives a length from w + 2 to n: with w 3 and n 10 it is 0..5 plus 5, so
            // 5..10. Shorter room leaves the step at 0, which bars the direction and uses no draw.
            if (n >= w + 2)
                steps[k] = static_cast<int32_t>(random.Next() % static_cast<uint32_t>(n - w - 1)) + w + 2;
            steps[k] = std::min(steps[k], 3 * w + 2);
        }
        if (steps[0] == 0 && steps[1] == 0 && steps[2] == 0)
            break;
        uint32_t k = 0;
        // Ends because the check above left at least one direction with a step.
        do {
            k = random.Next() % kDirectionCount;
        } while (steps[k] == 0);
        path.push_back(current + kDirections[k] * steps[k]);
    }
    return path;
}

int32_t MapCompound::CountFreeSteps(const Matrix<int32_t>& passability, const Matrix<int32_t>& ground,
    const CellPoint& from, const CellPoint& direction) const
{
    int32_t n = 0;
    // In a row of 10 cells, going right from x 2 counts x 3..7 at most. Bounds are tested against
    // passability alone, so ground must cover the same cells.
    for (CellPoint cell = from + direction; passability.IsInsidePoint(cell + direction * 2); cell += direction) {
        if (passability.AtPoint(cell) != 0 || !IsGroundAllowed(ground.AtPoint(cell)))
            break;
        ++n;
    }
    return n;
}

void MapCompound::AddChainCorners(const std::vector<CellPoint>& path, MapItemList& items) const
{
    for (size_t i = 1; i + 1 < path.size(); ++i) {
        const CellPoint& previous = path[i - 1];
        const CellPoint& current = path[i];
        const CellPoint& next = path[i + 1];
        int32_t piece = -1;
        // Came down and leaves to the right; the cases after it are down then left, left then
        // down, and right then down.
        if (previous.x == current.x && next.x > current.x)
            piece = kCornerBottom;
        else if (previous.x == current.x && next.x < current.x)
            piece = kCornerRight;
        else if (previous.x > current.x && next.y > current.y)
            piece = kCornerLeft;
        else if (previous.x < current.x && next.y > current.y)
            piece = kCornerTop;
        if (piece >= 0 && chainPieces[piece])
            items.push_back(MakeCounted<MapItem>(current, chainPieces[piece]));
    }
}

// Spacing and offsets come from the right wall's sizes for both protos; the left wall's own sizes
// are not read, so it has to fit the same measures turned by a quarter.
void MapCompound::AddChainSegment(
    const CellPoint& from, const CellPoint& to, Matrix<int32_t>& ground, Random& random, MapItemList& items) const
{
    const IntrusivePtr<MapObjectProto>& wallLeft = chainPieces[kWallLeft];
    const IntrusivePtr<MapObjectProto>& wallRight = chainPieces[kWallRight];
    const int16_t w = wallRight->width;
    const int16_t hh = static_cast<int16_t>(wallRight->height / 2);

    CellPoint extent = to - from;
    CellPoint step(Sign(extent.x), Sign(extent.y));
    CellPoint mark = from;
    // Marks a band three cells wide. The centre stops one step short of the end, which the last
    // block still covers. Two equal points give a zero step, and the loop ends after one block.
    do {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            for (int32_t dy = -1; dy <= 1; ++dy) {
                CellPoint cell = mark + CellPoint(dx, dy);
                if (ground.IsInsidePoint(cell))
                    ground.AtPoint(cell) = kWallGround;
            }
        }
        mark += step;
    } while (ground.IsInsidePoint(mark) && !(mark == to));

    int32_t direction = extent.x > 0 ? 0 : extent.x < 0 ? 1 : 2;
    int16_t length = extent.x > 0 ? extent.x : extent.x < 0 ? static_cast<int16_t>(-extent.x) : extent.y;
    auto [count, slack] = SplitChainSegment(length, w);
    const CellPoint& along = kDirections[direction];
    // Starts one cell past the bend, which belongs to the corner piece; the split leaves out that
    // cell as well.
    CellPoint piece = from + along;
    for (int16_t i = 0; i < count; ++i) {
        if (direction == 0)
            items.push_back(MakeCounted<MapItem>(piece + CellPoint(0, -hh), wallRight));
        else if (direction == 1)
            items.push_back(MakeCounted<MapItem>(piece + CellPoint(-(w - 1), -hh), wallRight));
        else
            items.push_back(MakeCounted<MapItem>(piece + CellPoint(-hh, 0), wallLeft));
        piece += along * w;
        // Without slack the modulo below would divide by zero.
        if (slack == 0)
            continue;
        // A slack of 4 draws 0..3 and gives a gap of 0, 1, 2 or 0. The gap stays below the slack,
        // so at least one cell is left after the last piece.
        int16_t gap = static_cast<int16_t>((random.Next() % static_cast<uint32_t>(slack)) % 3);
        gap = std::min(gap, slack);
        slack = static_cast<int16_t>(slack - gap);
        piece += along * gap;
    }
}

ChainSegmentSplit SplitChainSegment(int16_t length, int16_t pieceWidth)
{
    ChainSegmentSplit split;
    split.count = static_cast<int16_t>((length - 1) / pieceWidth);
    split.slack = static_cast<int16_t>((length - 1) % pieceWidth);
    // Gives up pieces until there is a cell of slack for each. Length 20 with width 3 starts at 6
    // pieces and slack 1, then 5 and 4, then 4 and 7.
    while (split.count >= 3 && split.slack < split.count) {
        --split.count;
        split.slack = static_cast<int16_t>(split.slack + pieceWidth);
    }
    return split;
}
