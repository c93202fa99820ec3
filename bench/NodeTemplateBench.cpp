// A node file of 20 animated children: read and built from the file every time, against a copy of the kept
// template, which is what every instance on screen costs. Then one frame of key-frame updates of 1000 nodes.
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "core/app/ResourcePath.h"
#include "gui/NodeTemplateCache.h"
#include "media/SceneGraph.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Compares building a node tree from its XML file with spawning it from NodeTemplateCache, and
// separately times Update on nodes held in a plain vector. StartGraph comes first in each
// benchmark. WriteNodeFile writes the file that the first two share, so both produce the same root
// with its 20 children.
constexpr int kChildren = 20;
constexpr int kAnimatedNodes = 1000;

std::filesystem::path Folder()
{
    // The folder is created and registered once, on the first call; later calls only return the
    // path.
    static std::filesystem::path folder = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() / "tarvex-node-bench";
        std::filesystem::create_directories(path);
        RegisterNativeFolder(path.string());
        return path;
    }();
    return folder;
}

void StartGraph()
{
    // The storage path and the windowed mode are set before the graph is first asked for. The path
    // gets its closing slash here, as Folder returns it without one.
    Application::Instance()->SetStoragePath(Folder().string() + "/");
    Config::Instance()->data->fullScreen = false;
    SceneGraph::Instance();
}

std::string WriteNodeFile()
{
    std::string child = "<node><mesh width=\"16\" height=\"16\" color=\"0xFF808080\"/><layer>3</layer>"
                        "<keyframe><time>0</time><position><x>0</x></position><color>0xFFFFFFFF</color></keyframe>"
                        "<keyframe><time>500</time><position><x>40</x></position><color>0x00FFFFFF</color></keyframe>"
                        "<velocity><x>10</x><y>-20</y></velocity><lifetime>1000</lifetime></node>";
    std::string text = "<node><position><x>%0.25</x><y>10</y></position>";
    for (int i = 0; i < kChildren; ++i)
        text += child;
    text += "</node>";
    std::string path = (Folder() / "burst.xml").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is used.
    std::ofstream(path) << text;
    return path;
}

void BM_BuildFromFile(benchmark::State& state)
{
    StartGraph();
    std::string path = WriteNodeFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(NodeTemplateCache::Instance()->LoadFromFile(path, nullptr));
}
BENCHMARK(BM_BuildFromFile);

void BM_SpawnFromTemplate(benchmark::State& state)
{
    StartGraph();
    std::string path = WriteNodeFile();
    // Fetches the template ahead of the loop, so its first reading is not timed as part of a
    // spawn.
    NodeTemplateCache::Instance()->GetTemplate(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(NodeTemplateCache::Instance()->Spawn(path, 0));
}
BENCHMARK(BM_SpawnFromTemplate);

void BM_KeyframeFrame(benchmark::State& state)
{
    StartGraph();
    std::vector<IntrusivePtr<SceneNode>> nodes;
    for (int i = 0; i < kAnimatedNodes; ++i) {
        auto node = MakeCounted<SceneNode>();
        SpriteGeometry g;
        g.Init(8, 8, -1, -1);
        node->SetGeometry(g);
        // The end value of 1000000000 lies far beyond the run, so neither animation finishes while
        // updates are measured.
        node->FadeAlpha(true, 0, 1000000000, 255, 0);
        node->AnimateScale(true, 0, 1000000000, Vector2(1, 1), Vector2(2, 2));
        nodes.push_back(node);
    }
    // One iteration is a frame of all 1000 nodes, so the time per node is the reported time
    // divided by 1000.
    for (auto _ : state) {
        for (const IntrusivePtr<SceneNode>& node : nodes)
            node->Update();
    }
}
BENCHMARK(BM_KeyframeFrame);

}
