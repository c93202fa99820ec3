// A 5 x 5 matrix grid of the sample layout scrolled row by row: a step with 10,000 items should cost what it costs
// with 100 (within 1.2 times), and at most 1.5 times the plain work of cloning the visible items' nodes into 30
// nodes (baseline). Filling the grid between BeginUpdate and EndUpdate should take linear time (BM_GridFill).
#include "HeadlessEngine.h"
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "gui/GUIGrid.h"
#include "gui/GUIRepository.h"
#include "gui/GUIScreen.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kSample = "/-gui/samples/grid-area.xml";
// Steps go through the first rows only, so that every step fills every cell at each size.
constexpr int32_t kRowsCycled = 10;

// The engine headless, the project's data tree as the working folder's "data", the sample screen on top.
IntrusivePtr<GUIScreen> StartScreen()
{
    static IntrusivePtr<GUIScreen> screen = [] {
        StartHeadlessEngine("tarvex-grid-bench");
        GUIRepository::Instance()->Load(GUIRepository::kFileName);
        auto loaded = MakeCounted<GUIScreen>();
        loaded->Load(kSample);
        ScreenManager::Instance()->Push(loaded, 0, true);
        return loaded;
    }();
    return screen;
}

IntrusivePtr<SceneNode> ItemNode(int32_t i)
{
    auto node = MakeCounted<SceneNode>();
    SpriteGeometry g;
    g.Init(16, 16, -1, -1);
    g.SetColor(0xFF000000 | static_cast<uint32_t>(i * 2654435761u));
    node->SetGeometry(g);
    auto mark = MakeCounted<SceneNode>();
    g.Init(4, 4, -1, -1);
    mark->SetGeometry(g);
    node->Attach(mark);
    return node;
}

std::vector<IntrusivePtr<GUIGridItem>> Items(int32_t count)
{
    std::vector<IntrusivePtr<GUIGridItem>> items;
    items.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        items.push_back(MakeCounted<GUIGridItem>(ItemNode(i), "item " + std::to_string(i), i, 0));
    return items;
}

IntrusivePtr<GUIGrid> FilledGrid(int32_t count)
{
    IntrusivePtr<GUIGrid> grid = StartScreen()->GetObject<GUIGrid>("matrix");
    grid->Clear();
    grid->BeginUpdate();
    for (const IntrusivePtr<GUIGridItem>& item : Items(count))
        grid->AddItem(item);
    grid->EndUpdate();
    return grid;
}

void BM_GridScroll_Road(benchmark::State& state)
{
    IntrusivePtr<GUIGrid> grid = FilledGrid(static_cast<int32_t>(state.range(0)));
    auto rowHeight = static_cast<int32_t>(grid->GetCellHeight());
    int32_t row = 0;
    for (auto _ : state) {
        row = (row + 1) % kRowsCycled;
        grid->SetScrollPos(row * rowHeight);
        benchmark::DoNotOptimize(grid->GetFirstVisibleItem());
    }
    grid->Clear();
}
BENCHMARK(BM_GridScroll_Road)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_GridScroll_Baseline(benchmark::State& state)
{
    StartScreen();
    std::vector<IntrusivePtr<GUIGridItem>> items = Items(static_cast<int32_t>(state.range(0)));
    auto parent = MakeCounted<SceneNode>();
    SceneGraph::Instance()->RegisterNode(parent, true, true);
    std::vector<IntrusivePtr<SceneNode>> cells;
    for (int32_t i = 0; i < 30; ++i) {
        cells.push_back(MakeCounted<SceneNode>());
        parent->Attach(cells.back());
    }
    const int32_t columns = 5;
    int32_t row = 0;
    for (auto _ : state) {
        row = (row + 1) % kRowsCycled;
        for (size_t i = 0; i < cells.size(); ++i) {
            cells[i]->DetachAll();
            const SceneNode& node = *items[static_cast<size_t>(row * columns) + i]->node;
            IntrusivePtr<SceneNode> copy = DynamicPtrCast<SceneNode>(node.CloneTree(true));
            copy->SetPixelSnap(true, true);
            cells[i]->Attach(copy);
        }
    }
    SceneGraph::Instance()->UnregisterNode(parent, true, true, false);
}
BENCHMARK(BM_GridScroll_Baseline)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_GridFill(benchmark::State& state)
{
    StartScreen();
    std::vector<IntrusivePtr<GUIGridItem>> items = Items(static_cast<int32_t>(state.range(0)));
    IntrusivePtr<GUIGrid> grid = StartScreen()->GetObject<GUIGrid>("matrix");
    for (auto _ : state) {
        grid->Clear();
        grid->BeginUpdate();
        for (const IntrusivePtr<GUIGridItem>& item : items)
            grid->AddItem(item);
        grid->EndUpdate();
    }
    grid->Clear();
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GridFill)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMicrosecond)->Complexity();

}
