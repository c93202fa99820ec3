// The first frame of the client, from a fresh process to the first presented frame through the engine,
// beside a bare SDL program that opens a window of the same size and presents one cleared frame. Each
// iteration is a child process; the time is the parent's from fork to the child's end.
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "media/SceneGraph.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kRuns = 15;

int ClientFirstFrame()
{
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarvex-first-frame-bench";
    std::filesystem::create_directories(folder);
    Application::Instance()->SetStoragePath(folder.string() + "/");
    ConfigData& settings = *Config::Instance()->data;
    settings.fullScreen = false;
    settings.windowWidth = kScreenWidth;
    settings.windowHeight = kScreenHeight;
    SceneGraph* graph = SceneGraph::Instance();
    if (!graph->IsInitialised())
        return 1;
    graph->BeginFrame();
    graph->Render();
    graph->EndFrame();
    return 0;
}

int BareFirstFrame()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kScreenWidth, kScreenHeight, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer)
        return 1;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    return 0;
}

void TimeChildren(benchmark::State& state, int (*firstFrame)())
{
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        pid_t child = fork();
        if (child == 0)
            _exit(firstFrame());
        int status = 0;
        waitpid(child, &status, 0);
        auto end = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("the first frame failed");
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void BM_FirstFrame_Road(benchmark::State& state)
{
    TimeChildren(state, &ClientFirstFrame);
}
BENCHMARK(BM_FirstFrame_Road)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);

void BM_FirstFrame_Baseline(benchmark::State& state)
{
    TimeChildren(state, &BareFirstFrame);
}
BENCHMARK(BM_FirstFrame_Baseline)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);

}
