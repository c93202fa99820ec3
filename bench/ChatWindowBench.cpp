// Chat lines pushed into the one shown channel of a chat window, each taken by the chat's update of its frame
// (delivery, format, view append) (road), at 1,000 and at 10,000 lines: a line should cost about the same at both
// sizes (at most 1.3 times), as the channel keeps a bounded history and never renders it whole again. Beside it,
// the same lines, formatted beforehand, appended to the same view (baseline).
#include "HeadlessEngine.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIRepository.h"
#include "gui/GUIScreen.h"
#include "gui/GUITab.h"
#include "model/lobby/MessageManager.h"
#include "model/lobby/MessageQueue.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

constexpr const char* kSample = "/-gui/samples/chat.xml";

struct ChatWindow {
    IntrusivePtr<GUIScreen> screen;
    IntrusivePtr<GUITab> tabs;
    IntrusivePtr<GUIEditBox> view;
    IntrusivePtr<GUIEditBox> input;
    MessageManager manager;
};

ChatWindow& StartWindow()
{
    static ChatWindow window;
    if (!window.screen) {
        StartHeadlessEngine("tarvex-chat-window-bench");
        GUIRepository::Instance()->Load(GUIRepository::kFileName);
        window.screen = MakeCounted<GUIScreen>();
        window.screen->Load(kSample);
        window.tabs = window.screen->GetObject<GUITab>("tabs");
        window.view = window.screen->GetObject<GUIEditBox>("view");
        window.input = window.screen->GetObject<GUIEditBox>("input");
    }
    return window;
}

std::vector<IntrusivePtr<MSGData>> MakeLines(int64_t count)
{
    std::vector<IntrusivePtr<MSGData>> lines;
    for (int64_t i = 0; i < count; ++i) {
        lines.push_back(MakeCounted<MSGData>("Player" + std::to_string(i % 40), "",
            "line " + std::to_string(i) + " of the location chat, with some words after the name"));
    }
    return lines;
}

// An empty view and one channel, shown.
void OpenChannel(ChatWindow& window)
{
    window.manager.RemoveChannels("");
    window.view->ClearText();
    window.manager.BindGui(window.tabs, window.view, window.input);
    window.manager.CreateChannel("", true, true);
}

void BM_ChatWindow_Road(benchmark::State& state)
{
    ChatWindow& window = StartWindow();
    const std::vector<IntrusivePtr<MSGData>> lines = MakeLines(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        OpenChannel(window);
        state.ResumeTiming();
        for (const IntrusivePtr<MSGData>& line : lines) {
            MessageQueue::Instance()->Push(line);
            benchmark::DoNotOptimize(window.manager.Update());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChatWindow_Road)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ChatWindow_Baseline(benchmark::State& state)
{
    ChatWindow& window = StartWindow();
    const float width = window.view->GetWidth() - MessageManager::kTextMargin;
    std::vector<std::string> formatted;
    std::vector<std::string> lines;
    for (const IntrusivePtr<MSGData>& line : MakeLines(state.range(0))) {
        line->Format(lines, width, nullptr, true);
        formatted.insert(formatted.end(), lines.begin(), lines.end());
    }
    for (auto _ : state) {
        state.PauseTiming();
        window.manager.BindGui(nullptr, nullptr, nullptr);
        window.view->ClearText();
        state.ResumeTiming();
        for (const std::string& line : formatted)
            window.view->AppendText(line, true);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChatWindow_Baseline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}
