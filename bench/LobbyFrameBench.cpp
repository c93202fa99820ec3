// One frame of the lobby (the screen's Execute and ProcessInput, the scene update and the draw) with 1,000 players
// in the area's list and 500 lines delivered to the area's chat, after the list is filled and the area's backdrop
// has faded in (road), beside the same picture drawn from bare nodes: every shown node of the frame, cloned
// beforehand into trees of their own, with nothing hidden and no screen behind them (baseline). And a refill of
// the 1,000-player list (road) beside building its 1,000 nick lines alone (baseline).
#include "HeadlessClient.h"

#include "client/GameClient.h"
#include "core/app/Application.h"
#include "gui/GUIRepository.h"
#include "gui/ScreenManager.h"
#include "gui/TextBlock.h"
#include "media/VisualNode.h"
#include "model/lobby/MessageQueue.h"
#include "model/world/LocationManager.h"
#include "screens/lobby/common/AmbienceManager.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/ManualClock.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t kPlayers = 1000;
constexpr int32_t kChatLines = 500;
constexpr uint16_t kArea = 1;
constexpr int64_t kFrameMs = 20;
// Frames before a lobby is timed: the area's backdrop fades in, and a little more.
constexpr int64_t kSettleFrames = AmbienceManager::kBackdropFadeMs / kFrameMs + 10;

// Drops the hidden nodes without shown descendants from a tree; false where the node itself goes.
bool KeepShown(HierarchyNode& node)
{
    std::vector<IntrusivePtr<HierarchyNode>> children;
    if (node.HasChildren())
        children = node.GetChildren()->Nodes();
    for (const IntrusivePtr<HierarchyNode>& child : children) {
        if (!KeepShown(*child))
            node.Detach(child, false);
    }
    auto* visual = dynamic_cast<VisualNode*>(&node);
    return !visual || visual->IsVisible() || node.HasChildren();
}

std::vector<uint32_t> ReadScreen()
{
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    SceneGraph::Instance()->GetEngine()->Gfx_ReadPixels(pixels, width, height);
    return pixels;
}

class Lobby {
public:
    Lobby()
    {
        StartHeadlessClient();
        GUIRepository::Instance()->Load(GUIRepository::kFileName);
        LocationManager::Instance()->Load(kLocationsFileName);
        client = GameClient::Instance();
        client->ownPlayer = MakeCounted<Player>();
        client->ownPlayer->SetNick("Hero");
        client->ownPlayer->level = 12;
        client->ownPlayer->shortValues[2] = 1;
        client->ownPlayer->locationId = kArea;
        auto list = MakeCounted<PlayerTagSortedBlock>();
        for (int32_t i = 0; i < kPlayers; ++i) {
            auto tag = MakeCounted<PlayerTag>("Player" + std::to_string(i));
            tag->level = static_cast<uint8_t>(i % 40 + 1);
            tag->clanId = static_cast<uint16_t>(i % 7 == 0 ? 0 : i % 30);
            tag->locationState = i % 5 == 0 ? 1 : 0;
            list->Insert(tag);
        }
        client->playerLists[GameClient::kListLocation] = list;
    }

    // A lobby on the stack with its list filled and shown and its chat holding the lines.
    LocationScreen* Open()
    {
        if (location)
            return location.Get();
        LocationScreen::Shared = LocationSharedState();
        LocationScreen::Shared.firstInputPending = false;
        SwitchToLocationAction().Execute();
        location = IntrusivePtr<LocationScreen>(
            dynamic_cast<LocationScreen*>(ScreenManager::Instance()->FindByName("LocationScreen").Get()));
        if (!location || !location->IsLoaded())
            return nullptr;
        for (int32_t i = 0; i < kChatLines; ++i) {
            client->messages.DeliverMessage(MakeCounted<MSGData>("Player" + std::to_string(i % kPlayers), "",
                "line " + std::to_string(i) + " of the area's chat, with some words after the name"));
        }
        for (int frame = 0; frame < kSettleFrames; ++frame)
            Frame();
        while (MessageQueue::Instance()->Pop()) { }
        return location.Get();
    }

    void Frame()
    {
        clock.AdvanceMilliseconds(kFrameMs);
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetGameTimer()->Execute();
        location->Execute();
        location->ProcessInput();
        Draw();
    }

    static void Draw()
    {
        SceneGraph* graph = SceneGraph::Instance();
        graph->Update();
        graph->BeginFrame();
        graph->Render();
        graph->EndFrame();
    }

    // Every tree the frame draws (the backdrop, the lobby's pages, its bars), cloned without its hidden nodes and
    // registered alone in place of the originals, and the lobby's picture to match; the lobby leaves the stack.
    std::vector<IntrusivePtr<HierarchyNode>> TakeShownScene(std::vector<uint32_t>& picture)
    {
        if (!Open())
            return {};
        Frame();
        picture = ReadScreen();
        SceneGraph* graph = SceneGraph::Instance();
        std::vector<IntrusivePtr<HierarchyNode>> roots;
        std::vector<IntrusivePtr<HierarchyNode>> copies;
        for (const IntrusivePtr<HierarchyNode>& node : graph->GetRenderOrder()) {
            if (node->GetParent())
                continue;
            IntrusivePtr<HierarchyNode> copy = node->CloneTree(false);
            if (copy && KeepShown(*copy))
                copies.push_back(copy);
            roots.push_back(node);
        }
        location = nullptr;
        ScreenManager::Instance()->RemoveAll();
        Application::Instance()->GetTaskManager()->Update();
        for (const IntrusivePtr<HierarchyNode>& root : roots)
            graph->UnregisterNode(root, true, true, false);
        for (const IntrusivePtr<HierarchyNode>& copy : copies)
            graph->RegisterNode(copy, true, true);
        return copies;
    }

    ManualClock clock;
    GameClient* client { nullptr };
    IntrusivePtr<LocationScreen> location;
};

Lobby& TheLobby()
{
    static Lobby lobby;
    return lobby;
}

void BM_LobbyRefill_Road(benchmark::State& state)
{
    LocationScreen* location = TheLobby().Open();
    if (!location) {
        state.SkipWithError("the lobby did not open");
        return;
    }
    for (auto _ : state)
        location->FillPlayerList(0);
    state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(BM_LobbyRefill_Road)->Unit(benchmark::kMillisecond);

void BM_LobbyRefill_Baseline(benchmark::State& state)
{
    const IntrusivePtr<PlayerTagSortedBlock>& list = TheLobby().client->playerLists[GameClient::kListLocation];
    for (auto _ : state) {
        for (const IntrusivePtr<PlayerTag>& tag : list->GetTags()) {
            auto node = MakeCounted<SceneNode>();
            BuildTextBlock(tag->FormatNickLine(0, 125, 2, 0), node, 0, 0xFFFFFFFF, -1, 0xFF000000);
            benchmark::DoNotOptimize(node);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(BM_LobbyRefill_Baseline)->Unit(benchmark::kMillisecond);

void BM_LobbyFrame_Road(benchmark::State& state)
{
    Lobby& lobby = TheLobby();
    if (!lobby.Open()) {
        state.SkipWithError("the lobby did not open");
        return;
    }
    for (auto _ : state)
        lobby.Frame();
    state.counters["nodes"] = static_cast<double>(SceneGraph::Instance()->GetRenderCount());
}
BENCHMARK(BM_LobbyFrame_Road)->Unit(benchmark::kMillisecond);

// Last: it takes the lobby off the stack.
void BM_LobbyFrame_Baseline(benchmark::State& state)
{
    std::vector<uint32_t> picture;
    std::vector<IntrusivePtr<HierarchyNode>> scene = TheLobby().TakeShownScene(picture);
    if (scene.empty() || picture.empty()) {
        state.SkipWithError("the lobby did not open");
        return;
    }
    Lobby::Draw();
    if (ReadScreen() != picture) {
        state.SkipWithError("the bare nodes do not draw the lobby's picture");
        return;
    }
    for (auto _ : state)
        Lobby::Draw();
    state.counters["nodes"] = static_cast<double>(SceneGraph::Instance()->GetRenderCount());
    for (const IntrusivePtr<HierarchyNode>& copy : scene)
        SceneGraph::Instance()->UnregisterNode(copy, true, true, false);
}
BENCHMARK(BM_LobbyFrame_Baseline)->Unit(benchmark::kMillisecond);

}
