// Many particles under one registered parent: spawned, killed and purged through the scene graph's node
// pass; the time per particle should not grow with their number. Then deeply nested node files, built and
// copied: the time per node should not grow with the depth.
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "core/app/ResourcePath.h"
#include "gui/NodeTemplateCache.h"
#include "media/SceneGraph.h"
#include "media/SceneNode.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

SceneGraph* StartGraph()
{
    static std::filesystem::path storage = [] {
        std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarvex-children-bench";
        std::filesystem::create_directories(folder);
        return folder;
    }();
    Application::Instance()->SetStoragePath(storage.string() + "/");
    Config::Instance()->data->fullScreen = false;
    SceneGraph* graph = SceneGraph::Instance();
    // Killed nodes are dead once the clock has passed their expiry of 1 ms.
    IntrusivePtr<Timer> clock = Application::Instance()->GetTimer();
    while (clock->GetTime() < 2)
        clock->Execute();
    return graph;
}

IntrusivePtr<SceneNode> Particle(int i)
{
    auto node = MakeCounted<SceneNode>();
    node->SetPosition(static_cast<float>(i % 50), static_cast<float>(i % 30), 0);
    return node;
}

void BM_ParticlePurge(benchmark::State& state)
{
    SceneGraph* graph = StartGraph();
    const int count = static_cast<int>(state.range(0));
    auto parent = MakeCounted<SceneNode>();
    graph->RegisterNode(parent, true, true);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            parent->Attach(Particle(i));
        graph->UpdateNodes();
        for (const IntrusivePtr<HierarchyNode>& child : parent->GetChildren()->Nodes())
            child->Kill(false);
        // The first pass takes the dead out of the graph, the second purges them from the parent.
        graph->UpdateNodes();
        graph->UpdateNodes();
        if (parent->HasChildren())
            state.SkipWithError("children left");
    }
    graph->UnregisterNode(parent, true, true, false);
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParticlePurge)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMicrosecond)->Complexity();

// A node file nested depth deep, each level placed and coloured, read and built whole.
std::string WriteNestedFile(int depth)
{
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarvex-children-bench";
    RegisterNativeFolder(folder.string());
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<node><position><x>1</x><y>2</y></position><color>0xF0FFFFFF</color>";
    for (int i = 0; i < depth; ++i)
        text += "</node>";
    std::string path = (folder / ("nested-" + std::to_string(depth) + ".xml")).string();
    std::ofstream(path) << text;
    return path;
}

void BM_NestedNodeFile(benchmark::State& state)
{
    StartGraph();
    std::string path = WriteNestedFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        IntrusivePtr<SceneNode> root = NodeTemplateCache::Instance()->LoadFromFile(path, nullptr);
        if (!root)
            state.SkipWithError("not built");
        benchmark::DoNotOptimize(root.Get());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NestedNodeFile)->RangeMultiplier(4)->Range(125, 2000)->Unit(benchmark::kMicrosecond)->Complexity();

// What spawning an instance of such a file costs: a copy of the whole tree.
void BM_NestedClone(benchmark::State& state)
{
    StartGraph();
    IntrusivePtr<SceneNode> root =
        NodeTemplateCache::Instance()->LoadFromFile(WriteNestedFile(static_cast<int>(state.range(0))), nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(root->CloneTree(false).Get());
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NestedClone)->RangeMultiplier(4)->Range(125, 2000)->Unit(benchmark::kMicrosecond)->Complexity();

}
