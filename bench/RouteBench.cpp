// The route search's wave over open and maze-like maps, beside a textbook breadth-first search filling a
// distance matrix from the same costs; and a route to a far cell beside a textbook A* search.
#include "model/world/RouteManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <queue>
#include <utility>
#include <vector>

namespace {

// Runs RouteManager and two textbook searches over the same generated cost maps. Sizes passes cell
// counts and Side turns them back into a side length for OpenMap or MazeMap. The wave benchmarks
// compare with BreadthFirst, the far-cell ones with AStar; both searches copy the costs into a
// Grid and take their moves from kSteps through CanStep. Maps are built before the timed loops,
// while the searches start afresh in each round.
constexpr int32_t kBlocked = RouteManager::kBlocked;

// The argument is a cell count, so the side is its square root: 40000 gives 200. Rounding keeps a
// root slightly below the whole number from being cut to 199.
int32_t Side(const benchmark::State& state)
{
    return static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(state.range(0)))));
}

// Cost 0 marks a free cell, and BreadthFirst also reads it as not yet visited.
IntrusivePtr<Matrix<int32_t>> OpenMap(int32_t side)
{
    auto costs = MakeCounted<Matrix<int32_t>>(side, side);
    costs->Fill(0);
    return costs;
}

// Walls every fourth column with the gap alternating between the top and the bottom: one long winding corridor
// band, with pillars in the free columns.
IntrusivePtr<Matrix<int32_t>> MazeMap(int32_t side)
{
    IntrusivePtr<Matrix<int32_t>> costs = OpenMap(side);
    for (int32_t x = 2; x < side; x += 4) {
        // Wall x = 2 gives 2 / 4 = 0 and is open at rows 0 and 1; wall x = 6 gives 1 and is open
        // at the last two rows. A route therefore has to run the map's height between one wall and
        // the next.
        bool gapAtTop = (x / 4) % 2 == 0;
        for (int32_t y = 0; y < side; ++y) {
            bool gap = gapAtTop ? y < 2 : y >= side - 2;
            if (!gap)
                costs->At(x, y) = kBlocked;
        }
    }
    // Pillars stand midway between walls, at x = 0, 4, 8 and so on, and leave the columns beside
    // them free. They start at row 3, so the start cell (0, 0) stays free.
    for (int32_t x = 0; x < side; x += 4) {
        for (int32_t y = 3; y < side - 3; y += 5)
            costs->At(x, y) = kBlocked;
    }
    return costs;
}

struct Step {
    int32_t dx;
    int32_t dy;
};
constexpr std::array<Step, 8> kSteps { { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 }, { 1, 1 }, { 1, -1 }, { -1, 1 },
    { -1, -1 } } };

// A plain grid for the textbook searches.
struct Grid {
    // The width and height must stay declared before cells, since members are initialized in this
    // order and the copy's length is computed from both.
    int32_t width;
    int32_t height;
    std::vector<int32_t> cells;

    explicit Grid(const Matrix<int32_t>& costs)
        : width(costs.GetWidth())
        , height(costs.GetHeight())
        , cells(costs.Data(), costs.Data() + static_cast<size_t>(width) * height)
    {
    }
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && x < width && y >= 0 && y < height; }
    // Cells outside the map count as walls. Inside is tested first, so the index is formed only
    // for valid coordinates.
    bool Wall(int32_t x, int32_t y) const { return !Inside(x, y) || cells[x + y * width] == kBlocked; }
    // A diagonal step passes only between two free cells.
    bool CanStep(int32_t x, int32_t y, const Step& step) const
    {
        if (!Inside(x + step.dx, y + step.dy) || Wall(x + step.dx, y + step.dy))
            return false;
        // From (1, 1) the step to (2, 2) needs (2, 1) and (1, 2) free as well; a wall in either
        // one refuses it, so routes do not cut corners.
        return step.dx == 0 || step.dy == 0 || (!Wall(x + step.dx, y) && !Wall(x, y + step.dy));
    }
};

// Textbook breadth-first search: a queue, eight neighbours, the distance written on first visit.
std::vector<int32_t> BreadthFirst(const Matrix<int32_t>& costs, int32_t startX, int32_t startY)
{
    Grid grid(costs);
    // Distances overwrite the copied costs, and Wall keeps reading the same cells, so kBlocked
    // must be a value that no distance takes.
    std::vector<int32_t>& distance = grid.cells;
    std::queue<std::pair<int32_t, int32_t>> queue;
    // The start gets 1 because 0 means unvisited: on an open map (1, 0) then gets 2 and (2, 0)
    // gets 3.
    distance[startX + startY * grid.width] = 1;
    queue.emplace(startX, startY);
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop();
        int32_t next = distance[x + y * grid.width] + 1;
        for (const Step& step : kSteps) {
            if (!grid.CanStep(x, y, step))
                continue;
            int32_t& cell = distance[x + step.dx + (y + step.dy) * grid.width];
            if (cell != 0)
                continue;
            // Written when the cell is queued, not when it is taken out, so no cell enters the
            // queue twice. The queue's order makes this first value the shortest.
            cell = next;
            queue.emplace(x + step.dx, y + step.dy);
        }
    }
    return distance;
}

// Textbook A* with unit steps and the Chebyshev distance as its estimate; the path from the start.
std::vector<CellPoint> AStar(const Matrix<int32_t>& costs, const CellPoint& start, const CellPoint& target)
{
    Grid grid(costs);
    auto index = [&](int32_t x, int32_t y) { return x + y * grid.width; };
    auto estimate = [&](int32_t x, int32_t y) { return std::max(std::abs(target.x - x), std::abs(target.y - y)); };
    // INT32_MAX means not reached yet, and -1 means no predecessor, which later ends the walk
    // back.
    std::vector<int32_t> cost(grid.cells.size(), INT32_MAX);
    std::vector<int32_t> from(grid.cells.size(), -1);
    using Entry = std::pair<int32_t, int32_t>;
    // std::greater puts the smallest score on top; equal scores come out by the lower cell index.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    cost[index(start.x, start.y)] = 0;
    open.emplace(estimate(start.x, start.y), index(start.x, start.y));
    while (!open.empty()) {
        auto [score, here] = open.top();
        open.pop();
        int32_t x = here % grid.width;
        int32_t y = here / grid.width;
        // One step changes the estimate by at most 1, so a cell's cost is final when it is taken
        // out, and the search can stop at the target.
        if (x == target.x && y == target.y)
            break;
        // A cell found again at a lower cost keeps its older entry in the queue. With an estimate
        // of 4 and costs of 7 and then 5, the entries are 11 and 9; when 11 comes out, 11 - 4 = 7
        // is above 5 and it is skipped.
        if (score - estimate(x, y) > cost[here])
            continue;
        for (const Step& step : kSteps) {
            if (!grid.CanStep(x, y, step))
                continue;
            int32_t next = index(x + step.dx, y + step.dy);
            // A cell taken from the queue has a finite cost, so adding 1 does not overflow
            // INT32_MAX.
            if (cost[here] + 1 >= cost[next])
                continue;
            cost[next] = cost[here] + 1;
            from[next] = here;
            open.emplace(cost[next] + estimate(x + step.dx, y + step.dy), next);
        }
    }
    std::vector<CellPoint> path;
    // Follows the predecessors from the target back to the start, hence the reversal below. An
    // unreached target has no predecessor, so the path then holds the target alone.
    for (int32_t at = index(target.x, target.y); at != -1; at = from[at])
        path.emplace_back(at % grid.width, at / grid.width);
    std::reverse(path.begin(), path.end());
    return path;
}

// The map builder is a template argument, so the open and the maze runs share one body.
template<IntrusivePtr<Matrix<int32_t>> (*Build)(int32_t)>
void WaveRoad(benchmark::State& state)
{
    IntrusivePtr<Matrix<int32_t>> costs = Build(Side(state));
    for (auto _ : state) {
        RouteManager route(costs, CellPoint(0, 0));
        benchmark::DoNotOptimize(route.GetWave()->Data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template<IntrusivePtr<Matrix<int32_t>> (*Build)(int32_t)>
void WaveBaseline(benchmark::State& state)
{
    IntrusivePtr<Matrix<int32_t>> costs = Build(Side(state));
    for (auto _ : state) {
        // The search copies the costs on each call, so the map stays unchanged between rounds and
        // the copying counts as part of the time.
        std::vector<int32_t> distance = BreadthFirst(*costs, 0, 0);
        benchmark::DoNotOptimize(distance.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RouteWaveOpen_Road(benchmark::State& state) { WaveRoad<OpenMap>(state); }
void BM_RouteWaveOpen_Baseline(benchmark::State& state) { WaveBaseline<OpenMap>(state); }
void BM_RouteWaveMaze_Road(benchmark::State& state) { WaveRoad<MazeMap>(state); }
void BM_RouteWaveMaze_Baseline(benchmark::State& state) { WaveBaseline<MazeMap>(state); }

// Map sizes as cell counts: 50, 100, 200 and 400 cells a side.
void Sizes(benchmark::internal::Benchmark* benchmark)
{
    // Squares the side because the argument is a cell count, which also serves as the item count:
    // 50 becomes 2500.
    for (int64_t side : { 50, 100, 200, 400 })
        benchmark->Arg(side * side);
    benchmark->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_RouteWaveOpen_Road)->Apply(Sizes);
BENCHMARK(BM_RouteWaveOpen_Baseline)->Apply(Sizes);
BENCHMARK(BM_RouteWaveMaze_Road)->Apply(Sizes);
BENCHMARK(BM_RouteWaveMaze_Baseline)->Apply(Sizes);

// One route to the far corner of the maze: the whole wave and its walk-back against A* alone.
void BM_RouteFarCell_Road(benchmark::State& state)
{
    int32_t side = Side(state);
    IntrusivePtr<Matrix<int32_t>> costs = MazeMap(side);
    for (auto _ : state) {
        RouteManager route(costs, CellPoint(0, 0));
        // The corner is free at all four sizes: walls stand at x = 2, 6, 10 and so on, pillars at
        // multiples of 4, and side - 1 is odd.
        std::vector<CellPoint> path = route.GetPath(CellPoint(side - 1, side - 1), false);
        benchmark::DoNotOptimize(path.data());
    }
}

void BM_RouteFarCell_Baseline(benchmark::State& state)
{
    int32_t side = Side(state);
    IntrusivePtr<Matrix<int32_t>> costs = MazeMap(side);
    for (auto _ : state) {
        std::vector<CellPoint> path = AStar(*costs, CellPoint(0, 0), CellPoint(side - 1, side - 1));
        benchmark::DoNotOptimize(path.data());
    }
}

BENCHMARK(BM_RouteFarCell_Road)->Apply(Sizes);
BENCHMARK(BM_RouteFarCell_Baseline)->Apply(Sizes);

}
