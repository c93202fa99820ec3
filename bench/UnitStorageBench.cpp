// The unit storage with 500 items in its storage grid: opening the screen (BM_StorageOpen_Road) and moving one item,
// picked up and put down on another cell with the refresh of each (BM_StorageMove_Road), should each take at most
// 2 times the plain work of building the same 500 item nodes into one parent (the baselines, the same work twice
// named).
#include "HeadlessTeam.h"
#include "battle/view/StuffSlotNode.h"
#include "client/GameClient.h"
#include "gui/ScreenManager.h"
#include "model/lobby/Player.h"
#include "rules/StatBonus.h"
#include "rules/StuffProto.h"
#include "screens/team/UnitStorageScreen.h"

#include <benchmark/benchmark.h>
#include <iterator>

namespace {

constexpr int32_t kStoredItems = 500;
constexpr int16_t kStorageCapacity = 1000;
constexpr int64_t kOwner = 700;
constexpr uint16_t kStoredProtos[] = { 50001, 50002, 10001, 20001, 49000, 60201, 50010 };
constexpr int32_t kMoveTarget = 5;

IntrusivePtr<Stuff> StoredItem(int64_t id, uint16_t protoId)
{
    auto item = MakeCounted<Stuff>();
    item->SetPrototype(protoId);
    item->id = id;
    return item;
}

// The own player with a team of three, a rifle and a vest on the first unit, and the storage of 500 items.
void StartStorage()
{
    static bool started = [] {
        GameClient& client = StartOwnTeam("tarvex-storage-bench", kOwner, kStorageCapacity);
        for (size_t slot = 0; slot < GameClient::kTeamSize; ++slot) {
            client.units[slot]->stats->skills.fill(20);
            client.unitContainers[slot] = MakeCounted<GameContainer>(client.units[slot]->unitId, 6);
        }
        client.units[0]->equipSlots = { 102, 101, 0 };
        client.unitContainers[0]->AddStuff(StoredItem(101, 50001));
        client.unitContainers[0]->AddStuff(StoredItem(102, 10001));
        for (int32_t i = 0; i < kStoredItems; ++i)
            client.storage->AddStuff(StoredItem(1000 + i, kStoredProtos[static_cast<size_t>(i) % std::size(kStoredProtos)]));
        return true;
    }();
    benchmark::DoNotOptimize(started);
}

void BM_StorageOpen_Road(benchmark::State& state)
{
    StartStorage();
    for (auto _ : state) {
        auto screen = MakeCounted<UnitStorageScreen>(0);
        benchmark::DoNotOptimize(screen->GetGrid(UnitStorageScreen::kTagStorage)->GetItemCount());
        state.PauseTiming();
        screen = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StorageOpen_Road)->Unit(benchmark::kMillisecond);

void BM_StorageMove_Road(benchmark::State& state)
{
    StartStorage();
    auto screen = MakeCounted<UnitStorageScreen>(0);
    ScreenManager::Instance()->Push(screen, 0, true);
    for (auto _ : state) {
        screen->PickOrDrop(UnitStorageScreen::kTagStorage, 0);
        screen->PickOrDrop(UnitStorageScreen::kTagStorage, kMoveTarget);
        benchmark::DoNotOptimize(screen->GetHeldItem());
    }
    ScreenManager::Instance()->RemoveAll();
}
BENCHMARK(BM_StorageMove_Road)->Unit(benchmark::kMillisecond);

// The storage's item nodes, bare, into one parent.
void BuildStorageNodes(benchmark::State& state)
{
    StartStorage();
    const IntrusivePtr<GameContainer>& storage = GameClient::Instance()->storage;
    StatBonus bonus {};
    for (auto _ : state) {
        auto parent = MakeCounted<SceneNode>();
        for (int32_t i = 0; i < storage->GetCount(); ++i) {
            IntrusivePtr<Stuff> item = storage->GetAt(i);
            const bool weapon = item->GetPrototype()->GetKind() == StuffProto::kKindWeapon;
            parent->Attach(weapon ? CreateStuffSlotNode(item, storage, &bonus) : item->CreateIconNode(&bonus, 5, 1));
        }
        benchmark::DoNotOptimize(parent.Get());
    }
}
BENCHMARK(BuildStorageNodes)->Name("BM_StorageOpen_Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(BuildStorageNodes)->Name("BM_StorageMove_Baseline")->Unit(benchmark::kMillisecond);

}
