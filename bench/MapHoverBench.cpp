// The own side's hover and sight on the yard's setting grown to 200 x 200 cells with 30 units: (a) one mouse move to
// a new cell with a unit selected (the hover ladder, the route preview with both lines and the ghost), once to a
// walk cell and once over an enemy with a weapon, beside the route search alone (a route finder built on the same
// costs from the unit's cell, then the path to the cell); (b) the route finder's rebuild beside the same baseline;
// (c) the sight's rebuild with its three drawings at 50 x 50 and 200 x 200 beside a bare breadth-first flood fill
// writing one value per cell of the same map.
#include "HeadlessClient.h"

#include "battle/control/BattleController.h"
#include "battle/view/MapView.h"
#include "client/GameClient.h"
#include "core/task/Timer.h"
#include "model/lobby/Player.h"
#include "model/world/MapRepository.h"
#include "model/world/RouteManager.h"
#include "support/BattleStartWire.h"
#include "support/ManualClock.h"
#include "support/MapItemsWire.h"

#include <benchmark/benchmark.h>

#include <array>
#include <deque>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kYard = 3;
constexpr uint32_t kSeed = 12345;
constexpr int kParticipants = 10;
constexpr int kUnitsEach = 3;
constexpr int64_t kOwnId = 700;
constexpr int64_t kFirstUnitId = 9001;
constexpr int32_t kObstacleThreshold = 1;

// A battle on the yard's setting at one size, its units in a block round the middle; the first is selected.
class HoverBattle {
public:
    static HoverBattle* Get(benchmark::State& state, uint16_t side)
    {
        static HoverBattle battle;
        if (battle.m_side != side)
            battle.Start(side);
        if (battle.IsReady())
            return &battle;
        state.SkipWithError("the battle did not start");
        return nullptr;
    }

    bool IsReady() const { return battle && battle->IsRunning() && battle->routeManager; }

    // A free cell about eight cells from the selected unit, and the nearest enemy.
    CellPoint walkCell;
    CellPoint enemyCell;
    CellPoint unitCell;
    BattleController* battle { nullptr };
    ManualClock clock;

private:
    HoverBattle()
    {
        StartHeadlessClient();
        battle = BattleController::Instance();
    }

    void Start(uint16_t side)
    {
        m_side = side;
        if (battle->IsRunning())
            battle->EndBattle();
        IntrusivePtr<MapSetting> setting = MapRepository::Instance()->GetMapSetting(kYard);
        if (!setting)
            return;
        setting->width = side;
        setting->height = side;
        GameClient* client = GameClient::Instance();
        client->ownPlayer = MakeCounted<Player>();
        client->ownPlayer->id = kOwnId;
        client->ownPlayer->SetNick("Hero");

        BattleStartSpec spec;
        spec.params.settingId = kYard;
        spec.params.seed = kSeed;
        std::vector<IntrusivePtr<MapDynamicObject>> objects;
        for (int player = 0; player < kParticipants; ++player) {
            const int64_t playerId = kOwnId + player;
            const auto team = static_cast<uint8_t>(player % 2 + 1);
            spec.participants.push_back(
                { playerId, "Player" + std::to_string(player), team, static_cast<int8_t>(player), 0, 0 });
            for (int slot = 0; slot < kUnitsEach; ++slot) {
                const int64_t unitId = kFirstUnitId + player * kUnitsEach + slot;
                spec.units.push_back({ playerId, unitId, static_cast<int8_t>(team) });
                if (player == 0)
                    client->ownPlayer->unitIds[static_cast<size_t>(slot)] = unitId;
                const CellPoint cell(side / 2 - 6 + player, side / 2 - 4 + slot * 3);
                const MapItemRecord record = UnitRecord(unitId, cell, 2, team);
                auto object = MakeCounted<MapDynamicObject>(record.kind, record.state, record.cell, record.id);
                object->extra = record.direction;
                object->team = record.team;
                objects.push_back(object);
            }
        }
        battle->startMessage = BattleStartStream(spec);
        battle->StartBattle();
        if (!battle->IsRunning())
            return;
        battle->OnMapItemsUpdate(objects);
        // Past the replay holds of the start and the placement.
        clock.AdvanceMilliseconds(10000);
        Application::Instance()->GetGameTimer()->Execute();

        const IntrusivePtr<Map> map = battle->visualMap->GetMap();
        battle->passability = map->GetPassability(kObstacleThreshold);
        battle->turnPlayerId = kOwnId;
        battle->selectedUnitId = kFirstUnitId;
        const IntrusivePtr<GameUnit> unit = battle->FindLivingUnit(kFirstUnitId);
        if (!unit)
            return;
        unit->status.commonAp = 10;
        unitCell = unit->GetPosition();
        battle->RebuildRouteManager();
        enemyCell = unitCell + CellPoint(1, 0);
        walkCell = CellPoint(-1, -1);
        for (int dx = -8; dx <= 8 && walkCell.x < 0; ++dx) {
            const CellPoint cell = unitCell + CellPoint(dx, -8);
            if (battle->IsCellFree(cell) && !battle->routeManager->GetPath(cell, false).empty())
                walkCell = cell;
        }
        battle->SetActionMode(0, 0);
        battle->LockActions(0);
    }

    uint16_t m_side { 0 };
};

// The route costs the controller builds: the passability with the living units blocked.
IntrusivePtr<Matrix<int32_t>> RouteCosts(const HoverBattle& battle)
{
    auto costs = MakeCounted<Matrix<int32_t>>(*battle.battle->passability);
    for (int32_t y = 0; y < costs->GetHeight(); ++y) {
        for (int32_t x = 0; x < costs->GetWidth(); ++x) {
            if (costs->At(x, y) != 0)
                costs->At(x, y) = RouteManager::kBlocked;
        }
    }
    for (const IntrusivePtr<GameUnit>& unit : battle.battle->unitManager->GetUnits())
        costs->AtPoint(unit->GetPosition()) = RouteManager::kBlocked;
    return costs;
}

void BM_MapHover_MoveToWalkCell(benchmark::State& state)
{
    HoverBattle* battle = HoverBattle::Get(state, 200);
    if (!battle)
        return;
    const std::array<CellPoint, 2> cells { battle->walkCell, battle->walkCell + CellPoint(1, 0) };
    size_t next = 0;
    for (auto _ : state) {
        battle->battle->UpdateCursorCell(cells[next], false);
        next ^= 1;
    }
    state.counters["inReach"] = battle->battle->pathInReach;
}

void BM_MapHover_MoveOverEnemy(benchmark::State& state)
{
    HoverBattle* battle = HoverBattle::Get(state, 200);
    if (!battle)
        return;
    const std::array<CellPoint, 2> cells { battle->enemyCell, battle->walkCell };
    size_t next = 0;
    for (auto _ : state) {
        battle->battle->UpdateCursorCell(cells[next], false);
        next ^= 1;
    }
}

void BM_MapHover_Baseline(benchmark::State& state)
{
    HoverBattle* battle = HoverBattle::Get(state, 200);
    if (!battle)
        return;
    const IntrusivePtr<Matrix<int32_t>> costs = RouteCosts(*battle);
    for (auto _ : state) {
        RouteManager routes(costs, battle->unitCell);
        benchmark::DoNotOptimize(routes.GetPath(battle->walkCell, false));
    }
}

void BM_MapHover_RebuildRouteManager(benchmark::State& state)
{
    HoverBattle* battle = HoverBattle::Get(state, 200);
    if (!battle)
        return;
    for (auto _ : state)
        battle->battle->RebuildRouteManager();
}

void BM_MapHover_RebuildVisibility(benchmark::State& state)
{
    HoverBattle* battle = HoverBattle::Get(state, static_cast<uint16_t>(state.range(0)));
    if (!battle)
        return;
    for (auto _ : state)
        battle->battle->RebuildVisibility(true);
}

// Breadth-first from the selected unit's cell over the free cells, one value written per cell reached.
void BM_MapHover_FloodFillBaseline(benchmark::State& state)
{
    HoverBattle* battle = HoverBattle::Get(state, static_cast<uint16_t>(state.range(0)));
    if (!battle)
        return;
    const Matrix<int32_t>& passability = *battle->battle->passability;
    const int32_t width = passability.GetWidth();
    const int32_t height = passability.GetHeight();
    for (auto _ : state) {
        std::vector<int32_t> seen(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        std::deque<CellPoint> queue { battle->unitCell };
        seen[static_cast<size_t>(battle->unitCell.x + battle->unitCell.y * width)] = 1;
        while (!queue.empty()) {
            const CellPoint cell = queue.front();
            queue.pop_front();
            for (const CellPoint& step : { CellPoint(1, 0), CellPoint(-1, 0), CellPoint(0, 1), CellPoint(0, -1) }) {
                const CellPoint next = cell + step;
                if (!passability.IsInsidePoint(next) || passability.AtPoint(next) != 0)
                    continue;
                int32_t& value = seen[static_cast<size_t>(next.x + next.y * width)];
                if (value == 0) {
                    value = 1;
                    queue.push_back(next);
                }
            }
        }
        benchmark::DoNotOptimize(seen.data());
    }
}

} // namespace

BENCHMARK(BM_MapHover_MoveToWalkCell)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapHover_MoveOverEnemy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapHover_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapHover_RebuildRouteManager)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapHover_FloodFillBaseline)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapHover_RebuildVisibility)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
