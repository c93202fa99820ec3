// The world map's scene built from the project's own tiles for maps of 25², 50² and 100² cells with two layers
// (ground and hills), beside a baseline that makes the same cell nodes and clones the same number of tile nodes in
// a plain loop.
#include "HeadlessEngine.h"

#include "gui/LayoutHelpers.h"
#include "model/lobby/GlobalMapStorage.h"
#include "support/XmlText.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int16_t kMargin = 3;

// The tile kinds of the project's world map: everything of its "globalmap" element before the first layer.
std::string ProjectTiles()
{
    std::ifstream file("data/preset/locations.xml");
    std::stringstream text;
    text << file.rdbuf();
    const std::string all = text.str();
    const size_t start = all.find("<globalmap>");
    const size_t end = all.find("<map>", start);
    if (start == std::string::npos || end == std::string::npos)
        return "<globalmap>";
    return all.substr(start, end - start);
}

// An island with grass, forest, mountains and lakes, and hills on a second layer.
std::string Layers(int32_t side)
{
    std::string ground;
    std::string hills;
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            const bool shore = x == 0 || y == 0 || x == side - 1 || y == side - 1;
            const bool lake = (x / 4 + y / 3) % 7 == 3 && x % 4 == 1;
            const char kinds[] = "ggfgmgfg";
            ground += shore || lake ? '.' : kinds[(x * 3 + y * 5) % 8];
            hills += !shore && !lake && (x * 7 + y * 11) % 13 == 0 ? 'h' : '.';
        }
        ground += '\n';
        hills += '\n';
    }
    return "<map>\n" + ground + "</map><map>\n" + hills + "</map>";
}

int32_t Side(const benchmark::State& state)
{
    return static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(state.range(0)))));
}

GlobalMapStorage& LoadMap(int32_t side)
{
    StartHeadlessEngine("tarvex-globalmap-bench");
    GlobalMapStorage& storage = *GlobalMapStorage::Instance();
    storage.Load(ParseXmlText(ProjectTiles() + Layers(side) + "</globalmap>"));
    if (storage.width != side)
        std::fprintf(stderr, "the world map of %d cells a side did not load\n", side);
    return storage;
}

void BM_GlobalMapBuild_Road(benchmark::State& state)
{
    GlobalMapStorage& storage = LoadMap(Side(state));
    for (auto _ : state) {
        GlobalMapStorage::LabelMap labels;
        benchmark::DoNotOptimize(storage.BuildMapNode(kMargin, labels));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One node per cell built, placed and filled with copies of the tile kinds' first nodes, as many as the road makes.
void BM_GlobalMapBuild_Baseline(benchmark::State& state)
{
    GlobalMapStorage& storage = LoadMap(Side(state));
    GlobalMapStorage::LabelMap labels;
    IntrusivePtr<SceneNode> built = storage.BuildMapNode(kMargin, labels);
    std::vector<size_t> tilesPerCell;
    for (const IntrusivePtr<HierarchyNode>& cell : built->GetChildren()->Nodes())
        tilesPerCell.push_back(cell->HasChildren() ? cell->GetChildren()->Size() : 0);
    std::vector<IntrusivePtr<SceneNode>> kinds;
    for (const auto& [sign, terrain] : storage.terrains)
        kinds.insert(kinds.end(), terrain->nodes.begin(), terrain->nodes.end());
    for (const IntrusivePtr<GlobalMapLandscape>& landscape : storage.landscapes)
        kinds.insert(kinds.end(), landscape->nodes.begin(), landscape->nodes.end());
    for (auto _ : state) {
        auto map = MakeCounted<SceneNode>();
        size_t next = 0;
        for (size_t i = 0; i < tilesPerCell.size(); ++i) {
            auto cell = MakeCounted<SceneNode>();
            cell->SetPosition(static_cast<float>(i), 0.0f, -static_cast<float>(i));
            for (size_t t = 0; t < tilesPerCell[i]; ++t)
                cell->Attach(CopyNodeTree(kinds[next++ % kinds.size()]));
            map->Attach(cell);
        }
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Sizes(benchmark::internal::Benchmark* benchmark)
{
    for (int64_t side : { 25, 50, 100 })
        benchmark->Arg(side * side);
    benchmark->Unit(benchmark::kMicrosecond);
}

}

BENCHMARK(BM_GlobalMapBuild_Road)->Apply(Sizes);
BENCHMARK(BM_GlobalMapBuild_Baseline)->Apply(Sizes);
