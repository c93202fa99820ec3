// Weapon-switch messages (519) routed by GameClient::Dispatch into the running battle's queue, then replayed one
// per BattleController::Update with the way-point walker's question for 511 asked every frame; beside the same
// messages pushed to and popped from a plain deque and handed to the same handler, each with a frame of the
// controller that has nothing queued, so that both sides do a frame's other work per message.
#include "HeadlessClient.h"

#include "battle/control/BattleController.h"
#include "client/GameClient.h"
#include "client/MessageDispatch.h"
#include "core/util/file/StreamOperators.h"
#include "support/ManualClock.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <vector>

namespace {

constexpr uint16_t kWeaponSwitched = 519;
constexpr int32_t kMapItems = 511;

std::vector<IntrusivePtr<DataGram>> Messages(int64_t count)
{
    std::vector<IntrusivePtr<DataGram>> messages;
    for (int64_t i = 0; i < count; ++i) {
        IntrusivePtr<DataGram> message = MakeCounted<DataGram>(kWeaponSwitched);
        message->body = MakeCounted<MemoryFile>();
        *message->body << i;
        messages.push_back(message);
    }
    return messages;
}

// Each message is read again from its start on every pass.
void Rewind(const IntrusivePtr<DataGram>& message)
{
    message->body->Seek(0, BaseFile::kSeekBegin);
}

class Battle {
public:
    Battle()
    {
        StartHeadlessClient();
        controller = BattleController::Instance();
        controller->SetRunning(true);
        controller->gameScreen = MakeCounted<GameScreen>();
    }

    ManualClock clock;
    BattleController* controller { nullptr };
};

Battle& TheBattle()
{
    static Battle battle;
    return battle;
}

void BM_BattleReplay_Road(benchmark::State& state)
{
    Battle& battle = TheBattle();
    GameClient* client = GameClient::Instance();
    const std::vector<IntrusivePtr<DataGram>> messages = Messages(state.range(0));
    bool walkerWaits = false;
    for (auto _ : state) {
        for (const IntrusivePtr<DataGram>& message : messages) {
            Rewind(message);
            client->Dispatch(message);
        }
        for (size_t i = 0; i < messages.size(); ++i) {
            walkerWaits ^= battle.controller->HasQueuedDatagram(kMapItems);
            battle.controller->Update();
        }
    }
    benchmark::DoNotOptimize(walkerWaits);
    if (battle.controller->GetQueueSize() != 0)
        state.SkipWithError("the replay left messages queued");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BattleReplay_Road)->RangeMultiplier(10)->Range(100, 100000);

void BM_BattleReplay_Baseline(benchmark::State& state)
{
    Battle& battle = TheBattle();
    const MessageHandler handler = FindQueuedBattleHandler(kWeaponSwitched);
    const std::vector<IntrusivePtr<DataGram>> messages = Messages(state.range(0));
    std::deque<IntrusivePtr<DataGram>> queue;
    for (auto _ : state) {
        for (const IntrusivePtr<DataGram>& message : messages) {
            Rewind(message);
            queue.push_back(message);
        }
        while (!queue.empty()) {
            handler(queue.front());
            queue.pop_front();
            battle.controller->Update();
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BattleReplay_Baseline)->RangeMultiplier(10)->Range(100, 100000);

}
