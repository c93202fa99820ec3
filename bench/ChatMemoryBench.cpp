// The memory a chat line holds: 300 and 3,000 lines of 1 KB of short words from 1,000 players delivered to the shown
// channel of a chat window, each taken by the chat's update and drawn in a frame of its own (road), beside the same
// texts kept as plain strings under the channel's cap (baseline). Each case runs alone in a fresh process (bench.sh
// runs the "Cold_" cases so) and reports the heap bytes that stay allocated after the lines came, counted by the
// allocator, over the lines the channel keeps ("bytes_per_line"), and how far its peak resident size grew
// ("peak_MiB"). The channel keeps 300 lines at most: at 3,000 a line should cost what it cost at 300.
//
// The flood in a battle: 450 and 3,000 lines of 1 KB of "spam " from the rival, sent by the scripted server as chat
// messages (204) to a running battle, one a frame, each shown by the battle screen as announcements while its chat
// window keeps the channel (road); beside the same lines kept as plain strings under the channel's cap with their
// announcement rows as plain pixel rows, as many as fit on the screen (baseline). Both sample the resident size at
// every frame of the flood and report its peak over the size before it ("peak_MiB").
#include "HeadlessClient.h"
#include "ProcessMemory.h"

#include "battle/control/BattleController.h"
#include "battle/view/GameScreen.h"
#include "client/GameClient.h"
#include "core/task/TaskManager.h"
#include "core/task/Timer.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIRepository.h"
#include "gui/GUIScreen.h"
#include "gui/GUITab.h"
#include "gui/ScreenManager.h"
#include "gui/TextBlock.h"
#include "model/lobby/MessageManager.h"
#include "model/lobby/MessageQueue.h"
#include "model/lobby/Player.h"
#include "model/world/Unit.h"
#include "platform/TcpSocket.h"
#include "support/BattleStartWire.h"
#include "support/ManualClock.h"
#include "support/ScriptedPeer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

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

constexpr uint16_t kMessageChat = 204;
constexpr int64_t kOwnId = 700;
constexpr int64_t kRivalId = 701;
constexpr int64_t kOwnUnit = 7001;
constexpr int64_t kRivalUnit = 7011;
constexpr const char* kRival = "Rival";
// The frames before the flood, for the battle screen's own start.
constexpr int kSettleFrames = 100;
// After the last line, for a line still on its way.
constexpr int kTailFrames = 50;
// A row of an announcement as a picture, and about how many characters of "spam " it holds.
constexpr auto kRowPixels = static_cast<size_t>(GameScreen::kAnnouncementWidth * GameScreen::kAnnouncementStep);
constexpr size_t kCharactersPerRow = 100;

// 1 KB of "spam ".
std::string Spam()
{
    std::string text;
    while (text.size() < kLineBytes)
        text += "spam ";
    return text.substr(0, kLineBytes);
}

// The resident size's highest sample from the start, over the size at the start.
class PeakSampler {
public:
    PeakSampler() : m_before(StatusMiB("VmRSS:")), m_peak(m_before) { }
    void Sample() { m_peak = std::max(m_peak, StatusMiB("VmRSS:")); }
    double Growth() const { return m_peak - m_before; }

private:
    double m_before;
    double m_peak;
};

// A running battle on the yard against the rival, its session connected to the scripted server, on the manual
// clock; the frames run as the client's main loop runs them, text blocks baked as the client's loader leaves them.
class BattleOnPeer {
public:
    BattleOnPeer()
    {
        StartHeadlessClient();
        BakeTextBlocks = true;
        client = GameClient::Instance();
        if (!client->Connect("127.0.0.1", peer.GetPort()) || !peer.Accept())
            return;
        client->state = GameClient::kStateLobby;
        client->ownPlayer = MakeCounted<Player>();
        client->ownPlayer->id = kOwnId;
        client->ownPlayer->SetNick("Hero");
        client->ownPlayer->unitIds = { kOwnUnit, 0, 0 };
        client->units[0] = MakeCounted<::Unit>(kOwnId, kOwnUnit);
        BattleStartSpec spec;
        spec.params.header.gametype = 1;
        spec.params.settingId = 3;
        spec.params.seed = 12345;
        spec.participants = { { kOwnId, "Hero", 1, 0, 0, 0 }, { kRivalId, kRival, 2, 1, 0, 0 } };
        spec.units = { { kOwnId, kOwnUnit, 1 }, { kRivalId, kRivalUnit, 2 } };
        BattleController* battle = BattleController::Instance();
        battle->startMessage = BattleStartStream(spec);
        battle->StartBattle();
        for (int frame = 0; frame < kSettleFrames; ++frame)
            Frame();
    }

    bool IsReady() const
    {
        const BattleController* battle = BattleController::Instance();
        return peer.IsConnected() && battle->IsRunning() && battle->gameScreen && client->messages.GetView();
    }

    // The server sends one chat line of the rival to no channel.
    void SendLine(const std::string& text)
    {
        peer.Send(Message(kMessageChat, Concat({ WireText(kRival), WireText(""), WireText(text) })));
        // On loopback the bytes are there at once; the wait only covers a busy machine.
        platform::SocketReadiness ready;
        platform::PollSocket(client->GetSocket()->GetClient()->GetSocket(), true, false, 5, ready);
    }

    void Frame()
    {
        clock.AdvanceMilliseconds(kFrameMs);
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetGameTimer()->Execute();
        Application::Instance()->GetTaskManager()->Update();
        SceneGraph* graph = SceneGraph::Instance();
        graph->BeginFrame();
        graph->Render();
        graph->EndFrame();
    }

    ManualClock clock;
    ScriptedPeer peer;
    GameClient* client { nullptr };
};

void BM_ChatFloodCold_Road(benchmark::State& state)
{
    BattleOnPeer battle;
    if (!battle.IsReady()) {
        state.SkipWithError("the battle did not start");
        return;
    }
    const std::string line = Spam();
    PeakSampler peak;
    for (auto _ : state) {
        for (int64_t i = 0; i < state.range(0); ++i) {
            battle.SendLine(line);
            battle.Frame();
            peak.Sample();
        }
        for (int frame = 0; frame < kTailFrames; ++frame) {
            battle.Frame();
            peak.Sample();
        }
    }
    state.counters["peak_MiB"] = peak.Growth();
    state.counters["announcements"]
        = static_cast<double>(BattleController::Instance()->gameScreen->GetAnnouncements().size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChatFloodCold_Road)->Arg(450)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ChatFloodCold_Baseline(benchmark::State& state)
{
    const std::string line = Spam();
    PeakSampler peak;
    std::deque<std::string> held;
    std::deque<std::vector<uint32_t>> rows;
    const size_t room = GameScreen::GetAnnouncementRoom();
    for (auto _ : state) {
        for (int64_t i = 0; i < state.range(0); ++i) {
            held.push_back(line);
            if (held.size() > MsgChannelData::kMaxMessages)
                held.erase(held.begin(), held.end() - (MsgChannelData::kMaxMessages - MsgChannelData::kDropBatch));
            for (size_t at = 0; at < line.size(); at += kCharactersPerRow) {
                rows.emplace_back(kRowPixels, 0xFFFEFEBAu);
                if (rows.size() > room)
                    rows.pop_front();
            }
            peak.Sample();
        }
    }
    state.counters["peak_MiB"] = peak.Growth();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChatFloodCold_Baseline)->Arg(450)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

}
