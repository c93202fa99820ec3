// Scrolling the sample's text list one line per step with 100 and with 100,000 lines (road), beside re-captioning
// the same visible line components directly with the texts they would show (baseline). A step should cost the same
// for both line counts (within 1.2 times) and at most 1.3 times the baseline's.
#include "HeadlessEngine.h"
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "gui/GUIList.h"
#include "gui/GUIRepository.h"
#include "gui/GUIScreen.h"
#include "gui/LanguageResources.h"
#include "media/SceneGraph.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kSample = "/-gui/samples/tabs-list.xml";

// The engine headless, with the project's data tree as the working folder's "data", and the sample's screen.
IntrusivePtr<GUIScreen> StartScreen()
{
    static IntrusivePtr<GUIScreen> screen = [] {
        StartHeadlessEngine("tarvex-list-bench");
        GUIRepository::Instance()->Load(GUIRepository::kFileName);
        auto loaded = MakeCounted<GUIScreen>();
        loaded->Load(kSample);
        return loaded;
    }();
    return screen;
}

std::vector<std::string> Lines(int64_t count)
{
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        std::string line = "Line " + std::to_string(i) + " of the list";
        if (i % 7 == 3)
            line += " #{!0xFFFFD070}in gold";
        lines.push_back(line);
    }
    return lines;
}

IntrusivePtr<GUIList> FilledList(const std::vector<std::string>& lines)
{
    IntrusivePtr<GUIList> list = StartScreen()->GetObject<GUIList>("log");
    list->Clear();
    list->BeginUpdate();
    for (const std::string& line : lines)
        list->AddLine(line);
    list->EndUpdate();
    list->ScrollToLine(0);
    return list;
}

void BM_ListScroll_Road(benchmark::State& state)
{
    std::vector<std::string> lines = Lines(state.range(0));
    IntrusivePtr<GUIList> list = FilledList(lines);
    int32_t last = list->GetCount() - list->GetPageLineCount();
    int32_t line = 0;
    for (auto _ : state) {
        line = line >= last ? 0 : line + 1;
        list->ScrollToLine(line);
        benchmark::DoNotOptimize(list->GetFirstLine());
    }
}
BENCHMARK(BM_ListScroll_Road)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ListScroll_Baseline(benchmark::State& state)
{
    std::vector<std::string> lines = Lines(state.range(0));
    IntrusivePtr<GUIList> list = FilledList(lines);
    const std::vector<IntrusivePtr<GUIComponent>>& components = list->GetLineComponents();
    auto last = static_cast<int64_t>(lines.size() - components.size());
    int64_t line = 0;
    for (auto _ : state) {
        line = line >= last ? 0 : line + 1;
        for (size_t i = 0; i < components.size(); ++i)
            components[i]->SetCaption(lines[static_cast<size_t>(line) + i]);
        benchmark::DoNotOptimize(components.front()->GetCaption());
    }
}
BENCHMARK(BM_ListScroll_Baseline)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

}
