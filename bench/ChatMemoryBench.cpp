// The memory a chat line holds: 300 and 3,000 lines of 1 KB of short words from 1,000 players delivered to the shown
// channel of a chat window, each taken by the chat's update and drawn in a frame of its own (road), beside the same
// texts kept as plain strings under the channel's cap (baseline). Each case runs alone in a fresh process (bench.sh
// runs the "Cold_" cases so) and reports the heap bytes that stay allocated after the lines came, counted by the
// allocator, over the lines the channel keeps ("bytes_per_line"), and how far its peak resident size grew
// ("peak_MiB"). The channel keeps 300 lines at most: at 3,000 a line should cost what it cost at 300.
#include "HeadlessClient.h"
#include "ProcessMemory.h"

#include "client/GameClient.h"
#include "core/task/TaskManager.h"
#include "core/task/Timer.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIRepository.h"
#include "gui/GUIScreen.h"
#include "gui/GUITab.h"
#include "gui/ScreenManager.h"
#include "model/lobby/MessageManager.h"
#include "model/lobby/MessageQueue.h"
#include "support/ManualClock.h"

#include <benchmark/benchmark.h>

#include <array>
#include <deque>
#include <fstream>
#include <string>

namespace {

constexpr const char* kSample = "/-gui/samples/chat.xml";
constexpr size_t kLineBytes = 1000;
constexpr int32_t kSenders = 1000;
// The senders of the first lines, before the count starts.
constexpr int32_t kWarmUpLines = 40;
constexpr int64_t kFrameMs = 20;
constexpr double kMiB = 1024.0 * 1024.0;

std::string Sender(int64_t index)
{
    return "Player" + std::to_string(index % kSenders);
}

// 1 KB of short words, a little different from line to line.
std::string Words(int64_t index)
{
    static const std::array<const char*, 6> words { "spam", "eggs", "ham", "tea", "toast", "jam" };
    std::string text;
    for (size_t word = static_cast<size_t>(index); text.size() < kLineBytes; ++word) {
        text += words[word % words.size()];
        text += ' ';
    }
    // As read off the wire: no spare capacity.
    return text.substr(0, kLineBytes);
}

class ChatWindow {
public:
    ChatWindow()
    {
        StartHeadlessClient();
        GUIRepository::Instance()->Load(GUIRepository::kFileName);
        chat = &GameClient::Instance()->messages;
        screen = MakeCounted<GUIScreen>();
        if (!screen->Load(kSample))
            return;
        ScreenManager::Instance()->Push(screen, 0, true);
        chat->BindGui(screen->GetObject<GUITab>("tabs"), screen->GetObject<GUIEditBox>("view"),
            screen->GetObject<GUIEditBox>("input"));
        // A few short lines first, so that the fonts' glyphs and the chat's first links are made before the count
        // starts.
        channel = chat->CreateChannel("", true, true);
        for (int64_t i = 0; i < kWarmUpLines; ++i)
            Deliver(MakeCounted<MSGData>(Sender(i), "", "hello"));
        chat->RemoveChannels("");
        chat->GetView()->ClearText();
        channel = chat->CreateChannel("", true, true);
        Frame();
    }

    bool IsReady() const { return channel && chat->GetView() && chat->GetSelectedChannel() == channel; }

    void Deliver(const IntrusivePtr<MSGData>& line)
    {
        MessageQueue::Instance()->Push(line);
        Frame();
    }

    // As the client's frame: the tasks (the screen, the scene update, the link cache's collection), the chat's
    // update as its screen runs it, and the draw.
    void Frame()
    {
        clock.AdvanceMilliseconds(kFrameMs);
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetTaskManager()->Update();
        chat->Update();
        SceneGraph* graph = SceneGraph::Instance();
        graph->BeginFrame();
        graph->Render();
        graph->EndFrame();
    }

    ManualClock clock;
    MessageManager* chat { nullptr };
    IntrusivePtr<GUIScreen> screen;
    IntrusivePtr<MsgChannelData> channel;
};

// The heap and peak resident growth over what the lines leave held, per line held.
void Report(benchmark::State& state, size_t heapBefore, double peakBefore, size_t held, int32_t nodesBefore)
{
    state.counters["nodes"] = static_cast<double>(SceneNode::GetCount() - nodesBefore);
    const double bytes = static_cast<double>(HeapInUse()) - static_cast<double>(heapBefore);
    state.counters["bytes_per_line"] = held > 0 ? bytes / static_cast<double>(held) : 0;
    state.counters["held_lines"] = static_cast<double>(held);
    state.counters["peak_MiB"] = StatusMiB("VmHWM:") - peakBefore;
}

void BM_ChatMemoryCold_Road(benchmark::State& state)
{
    ChatWindow window;
    if (!window.IsReady()) {
        state.SkipWithError("the chat window did not open");
        return;
    }
    const size_t heapBefore = HeapInUse();
    const double peakBefore = StatusMiB("VmRSS:");
    const int32_t nodesBefore = SceneNode::GetCount();
    for (auto _ : state) {
        for (int64_t i = 0; i < state.range(0); ++i)
            window.Deliver(MakeCounted<MSGData>(Sender(i), "", Words(i)));
    }
    Report(state, heapBefore, peakBefore, window.channel->messages.size(), nodesBefore);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChatMemoryCold_Road)->Arg(300)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ChatMemoryCold_Baseline(benchmark::State& state)
{
    const size_t heapBefore = HeapInUse();
    const double peakBefore = StatusMiB("VmRSS:");
    std::deque<std::string> held;
    for (auto _ : state) {
        for (int64_t i = 0; i < state.range(0); ++i) {
            held.push_back(Words(i));
            if (held.size() > MsgChannelData::kMaxMessages)
                held.erase(held.begin(), held.end() - (MsgChannelData::kMaxMessages - MsgChannelData::kDropBatch));
        }
    }
    Report(state, heapBefore, peakBefore, held.size(), SceneNode::GetCount());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChatMemoryCold_Baseline)->Arg(300)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

}
