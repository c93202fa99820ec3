// The first frame of the client, from a fresh process to the first presented frame through the engine,
// beside a bare SDL program that opens a window of the same size and presents one cleared frame; and the first
// frame of the first screen, the client's start as the program makes it up to the loader screen's first picture,
// beside a bare SDL program that opens the same window and decodes the images that this start loads. Each iteration
// is a child process; the time is the parent's from fork to the child's end.
#include "battle/control/BattleController.h"
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/ScreenManager.h"
#include "handlers/InstallHandlers.h"
#include "media/SceneGraph.h"
#include "platform/ImageDecoder.h"
#include "screens/lobby/LoaderScreen.h"
#include "support/SourceTree.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kRuns = 15;

void StartClient(const char* storageName)
{
    std::filesystem::path folder = std::filesystem::temp_directory_path() / storageName;
    std::filesystem::create_directories(folder);
    Application::Instance()->SetStoragePath(folder.string() + "/");
    ConfigData& settings = *Config::Instance()->data;
    settings.fullScreen = false;
    settings.windowWidth = kScreenWidth;
    settings.windowHeight = kScreenHeight;
}

int ClientFirstFrame()
{
    StartClient("tarvex-first-frame-bench");
    SceneGraph* graph = SceneGraph::Instance();
    if (!graph->IsInitialised())
        return 1;
    graph->BeginFrame();
    graph->Render();
    graph->EndFrame();
    return 0;
}

// The program's own start from the engine to the loader screen, in the data tree of the checkout, then one pass
// of the tasks and the frame they leave.
int ClientFirstScreen()
{
    std::filesystem::current_path(ProjectSourceFolder());
    StartClient("tarvex-first-screen-bench");
    SceneGraph* graph = SceneGraph::Instance();
    if (!graph->IsInitialised())
        return 1;
    ScreenManager::InstallSceneGraphHooks(*graph);
    SetStartupPopupLayouts();
    if (LanguageResources::Instance()->GetAvailable().empty())
        return 1;
    BattleController::Instance();
    InstallHandlers();
    ScreenManager::Instance()->Push(MakeCounted<LoaderScreen>(), 0, true);
    Application::Instance()->GetTaskManager()->Update();
    SceneGraphDrawFrame();
    return 0;
}

// The images that the client's first screen loads, by their names, as a child that decodes them through a decoder of
// its own lists them.
std::FILE* g_loadedImages = nullptr;

bool ListAndDecode(const uint8_t* bytes, size_t length, bool tga, const std::string& name,
    platform::DecodedImage& image, std::string& error)
{
    std::fprintf(g_loadedImages, "%s\n", name.c_str());
    return platform::DecodeImage(bytes, length, tga, name, image, error);
}

const std::vector<std::string>& FirstScreenImages()
{
    static const std::vector<std::string> images = [] {
        const std::filesystem::path list = std::filesystem::temp_directory_path() / "tarvex-first-screen-images";
        if (fork() == 0) {
            g_loadedImages = std::fopen(list.c_str(), "w");
            platform::SetTextureDecoder(&ListAndDecode);
            _exit(g_loadedImages && ClientFirstScreen() == 0 && std::fclose(g_loadedImages) == 0 ? 0 : 1);
        }
        int status = 0;
        wait(&status);
        std::vector<std::string> names;
        std::ifstream in(list);
        for (std::string name; WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::getline(in, name);)
            names.push_back(name);
        return names;
    }();
    return images;
}

// A bare SDL window of the client's size and its renderer; null where SDL can't make them.
SDL_Renderer* OpenBareWindow()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return nullptr;
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kScreenWidth, kScreenHeight, 0);
    return window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
}

int PresentClearedFrame(SDL_Renderer* renderer)
{
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    return 0;
}

int BareFirstFrame()
{
    SDL_Renderer* renderer = OpenBareWindow();
    return renderer ? PresentClearedFrame(renderer) : 1;
}

// A bare SDL program that opens the window, decodes the same images from the same files into pixels of the textures'
// format and keeps them, and presents a cleared frame.
int BareFirstScreen()
{
    std::filesystem::current_path(ProjectSourceFolder());
    SDL_Renderer* renderer = OpenBareWindow();
    if (!renderer)
        return 1;
    std::vector<SDL_Surface*> kept;
    for (std::string name : FirstScreenImages()) {
        std::replace(name.begin(), name.end(), '\\', '/');
        SDL_Surface* decoded = IMG_Load(name.c_str());
        SDL_Surface* argb = decoded ? SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        SDL_FreeSurface(decoded);
        if (!argb)
            return 1;
        kept.push_back(argb);
    }
    return PresentClearedFrame(renderer);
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

void BM_FirstScreen_Road(benchmark::State& state)
{
    TimeChildren(state, &ClientFirstScreen);
}
BENCHMARK(BM_FirstScreen_Road)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);

void BM_FirstScreen_Baseline(benchmark::State& state)
{
    if (FirstScreenImages().empty()) {
        state.SkipWithError("the first screen loaded no image");
        return;
    }
    TimeChildren(state, &BareFirstScreen);
}
BENCHMARK(BM_FirstScreen_Baseline)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);

}
