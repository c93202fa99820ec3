// One frame of a running battle on the yard's setting grown to 200 x 200 cells, with 30 units walking a cell every
// 300 ms: the battle update with the replay of their steps, the units' face tasks, the scene update and the draw;
// beside a bare SDL program that draws the quads such a frame hands to the renderer (the same textures, corners,
// colours and order) with SDL_RenderGeometry. The update alone is measured beside both.
#include "HeadlessClient.h"

#include "battle/control/BattleController.h"
#include "battle/view/MapView.h"
#include "battle/view/VisualUnit.h"
#include "client/GameClient.h"
#include "core/task/Timer.h"
#include "model/lobby/Player.h"
#include "model/world/MapRepository.h"
#include "platform/HGE.h"
#include "support/BattleStartWire.h"
#include "support/Bytes.h"
#include "support/ManualClock.h"
#include "support/MapItemsWire.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kYard = 3;
constexpr uint16_t kMapSide = 200;
constexpr uint32_t kSeed = 12345;
constexpr int kParticipants = 10;
constexpr int kUnitsEach = 3;
constexpr int64_t kOwnId = 700;
constexpr int64_t kFirstUnitId = 9001;
// Fifteen such frames make 300 ms between step messages, just over the 290 ms a step holds the
// replay, so steps do not pile up in the queue.
constexpr int64_t kFrameMs = 20;
// A step takes 290 ms and holds the replay as long.
constexpr int kFramesPerStep = 15;
constexpr uint16_t kMapItems = 511;
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// Two triangles sharing the diagonal from corner 0 to corner 2.
constexpr int kQuadIndices[6] = { 0, 1, 2, 0, 2, 3 };

// The constructor starts the battle and warms it up; after that Frame is the only thing that moves
// it on. A start that fails returns early and leaves IsReady false, so check that before calling
// Frame.
class RunningBattle {
public:
    RunningBattle()
    {
        StartHeadlessClient();
        battle = BattleController::Instance();
        IntrusivePtr<MapSetting> setting = MapRepository::Instance()->GetMapSetting(kYard);
        if (!setting)
            return;
        // Enlarged before StartBattle, because the start message names the map only by its setting
        // id.
        setting->width = kMapSide;
        setting->height = kMapSide;
        GameClient* client = GameClient::Instance();
        client->ownPlayer = MakeCounted<Player>();
        client->ownPlayer->id = kOwnId;
        client->ownPlayer->SetNick("Hero");

        BattleStartSpec spec;
        spec.params.settingId = kYard;
        spec.params.seed = kSeed;
        std::vector<MapItemRecord> there;
        std::vector<MapItemRecord> back;
        for (int player = 0; player < kParticipants; ++player) {
            const int64_t playerId = kOwnId + player;
            // Even players join team 1 and odd ones team 2, five on each side.
            const auto team = static_cast<uint8_t>(player % 2 + 1);
            spec.participants.push_back(
                { playerId, "Player" + std::to_string(player), team, static_cast<int8_t>(player), 0, 0 });
            for (int slot = 0; slot < kUnitsEach; ++slot) {
                // Ids run without gaps from 9001 to 9030; player 2's slot 1, for example, gets
                // 9001 + 2 * 3 + 1 = 9008.
                const int64_t unitId = kFirstUnitId + player * kUnitsEach + slot;
                spec.units.push_back({ playerId, unitId, static_cast<int8_t>(team) });
                if (player == 0)
                    client->ownPlayer->unitIds[static_cast<size_t>(slot)] = unitId;
                // A block of units around the middle of the map, each walking one cell across and back.
                const CellPoint cell(kMapSide / 2 - 6 + player, kMapSide / 2 - 4 + slot * 3);
                // Player 0's first unit goes from (94, 96) to (95, 96), the cell player 1's first
                // unit leaves in the same message, so each row shifts as a whole.
                there.push_back(UnitRecord(unitId, cell + CellPoint(1, 0), 2, team));
                back.push_back(UnitRecord(unitId, cell, 6, team));
            }
        }
        // The units are placed on the "back" cells below, so "there" has to come first or the
        // first message would move nobody.
        m_steps = { MapItemsWire(there), MapItemsWire(back) };
        battle->startMessage = BattleStartStream(spec);
        battle->StartBattle();
        if (!battle->IsRunning())
            return;
        // Puts the units on their cells directly, without the queue, before their figures are
        // looked up.
        Place(back);
        // Collected once, as the set of units stays the same; a unit without a VisualUnit adds no
        // task, which makes the count in IsReady fall short.
        for (const IntrusivePtr<GameUnit>& unit : battle->unitManager->GetUnits()) {
            if (auto* figure = dynamic_cast<VisualUnit*>(unit->visual.Get()))
                m_faceTasks.push_back(figure->GetFaceTask());
        }
        const Vector3 middle = MapView::Instance()->CellToScreen(CellPoint(kMapSide / 2, kMapSide / 2), false);
        MapView::Instance()->ScrollTo(Vector2(-middle.x, -middle.y), false);
        // Sixty drawn frames, or four steps, get first-time work out of the way before measuring.
        // They end on an even step, so the next message is "there" again.
        for (int frame = 0; frame < kFramesPerStep * 4; ++frame)
            Frame(true);
    }

    // Needs a face task for all 30 units, so a battle that runs with some figures absent is not
    // measured.
    bool IsReady() const { return battle && battle->IsRunning() && m_faceTasks.size() == kParticipants * kUnitsEach; }

    // With draw false, only the update.
    void Frame(bool draw)
    {
        // Frame 0 queues "there", frame 15 "back", frame 30 "there" again; the frames between only
        // play the step out.
        if (m_frame % kFramesPerStep == 0)
            battle->QueueDatagram(ReceivedMessage(kMapItems, m_steps[(m_frame / kFramesPerStep) % 2]));
        ++m_frame;
        // Time moves first, so that the timers and the battle update below work at this frame's
        // time.
        clock.AdvanceMilliseconds(kFrameMs);
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetGameTimer()->Execute();
        battle->Update();
        // Run directly here, so that their cost falls inside the measured frame.
        for (const IntrusivePtr<VisualUnit::FaceUpdateTask>& task : m_faceTasks)
            task->Execute();
        SceneGraph* graph = SceneGraph::Instance();
        graph->Update();
        // The scene update has already run, so the update-only figure includes it and leaves out
        // just the drawing.
        if (!draw)
            return;
        graph->BeginFrame();
        graph->Render();
        graph->EndFrame();
    }

    // As a member it is constructed before the constructor's body runs, so it exists when the
    // client starts.
    ManualClock clock;
    BattleController* battle { nullptr };

private:
    // Builds map objects from the same records the wire messages are made of, so that placement
    // and steps agree on ids, cells and teams.
    void Place(const std::vector<MapItemRecord>& records)
    {
        std::vector<IntrusivePtr<MapDynamicObject>> objects;
        for (const MapItemRecord& record : records) {
            auto object = MakeCounted<MapDynamicObject>(record.kind, record.state, record.cell, record.id);
            // The facing direction travels in the object's extra field.
            object->extra = record.direction;
            object->team = record.team;
            objects.push_back(object);
        }
        battle->OnMapItemsUpdate(objects);
    }

    // Encoded once in the constructor, which keeps the encoding out of the measured frames.
    std::array<Bytes, 2> m_steps;
    std::vector<IntrusivePtr<VisualUnit::FaceUpdateTask>> m_faceTasks;
    // Counts on across the benchmarks, since they share the battle; a reset could repeat the step
    // just taken and leave the units standing.
    int64_t m_frame { 0 };
};

// Null, with the benchmark skipped, when the battle could not start.
RunningBattle* TheBattle(benchmark::State& state)
{
    // Built by whichever benchmark runs first and kept for the rest. A failed start is not tried
    // again, so each benchmark is then skipped.
    static RunningBattle battle;
    if (battle.IsReady())
        return &battle;
    state.SkipWithError("the battle did not start");
    return nullptr;
}

void BM_BattleFrame_Road(benchmark::State& state)
{
    RunningBattle* battle = TheBattle(state);
    if (!battle)
        return;
    for (auto _ : state)
        battle->Frame(true);
    // Read after the loop, so it describes the last frame drawn.
    state.counters["nodes"] = static_cast<double>(SceneGraph::Instance()->GetRenderCount());
}

void BM_BattleFrame_Update(benchmark::State& state)
{
    RunningBattle* battle = TheBattle(state);
    if (!battle)
        return;
    for (auto _ : state)
        battle->Frame(false);
}

// Splits 0xAARRGGBB into SDL's separate channels, each cast keeping the low byte: 0xFF204060 gives
// red 0x20, green 0x40, blue 0x60 and alpha 0xFF.
SDL_Color ColorOf(uint32_t argb)
{
    return SDL_Color { static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
        static_cast<uint8_t>(argb >> 24) };
}

// The engine's picture of the texture, in a texture of the bare renderer.
SDL_Texture* CopyTexture(HGE* hge, HTEXTURE source, SDL_Renderer* renderer)
{
    const int width = hge->Texture_GetWidth(source);
    const int height = hge->Texture_GetHeight(source);
    const uint32_t* pixels = hge->Texture_Lock(source, true);
    if (!pixels || width <= 0 || height <= 0)
        return nullptr;
    SDL_Texture* texture
        = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    // The pitch is four bytes per ARGB pixel, with the rows tightly packed.
    if (texture)
        SDL_UpdateTexture(texture, nullptr, pixels, width * 4);
    hge->Texture_Unlock(source);
    return texture;
}

// Records the quads of one real frame, converts them to SDL vertices outside the timed loop, then
// draws that fixed list in each iteration.
void BM_BattleFrame_Baseline(benchmark::State& state)
{
    RunningBattle* battle = TheBattle(state);
    if (!battle)
        return;
    HGE* hge = SceneGraph::Instance()->GetEngine();
    std::vector<hgeQuad> recorded;
    hge->Gfx_RecordQuads(&recorded);
    battle->Frame(true);
    // Stops the recording, so that later frames do not add to this local vector.
    hge->Gfx_RecordQuads(nullptr);

    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kScreenWidth, kScreenHeight, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    // Falls back to software drawing where no accelerated renderer can be made.
    if (window && !renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        if (window)
            SDL_DestroyWindow(window);
        state.SkipWithError("no renderer");
        return;
    }
    std::map<HTEXTURE, SDL_Texture*> textures;
    struct Quad {
        SDL_Texture* texture;
        SDL_BlendMode blend;
        std::array<SDL_Vertex, 4> vertices;
    };
    std::vector<Quad> quads;
    for (const hgeQuad& quad : recorded) {
        SDL_Texture* texture = nullptr;
        if (quad.tex != 0) {
            // One copy per engine handle. A failed copy stays in the map as null, so it is not
            // tried again and its quads are drawn untextured.
            auto [entry, added] = textures.try_emplace(quad.tex, nullptr);
            if (added)
                entry->second = CopyTexture(hge, quad.tex, renderer);
            texture = entry->second;
        }
        Quad copy { texture, (quad.blend & BLEND_ALPHABLEND) ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD, {} };
        for (int i = 0; i < 4; ++i) {
            const hgeVertex& v = quad.v[i];
            copy.vertices[static_cast<size_t>(i)]
                = SDL_Vertex { SDL_FPoint { v.x, v.y }, ColorOf(v.col), SDL_FPoint { v.tx, v.ty } };
        }
        quads.push_back(copy);
    }
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        // Kept in the recorded order, as blended quads depend on what is already drawn beneath
        // them.
        for (const Quad& quad : quads) {
            // SDL takes the blend mode from the texture, or from the renderer for untextured
            // geometry. It is set per quad because quads sharing a texture may blend differently.
            if (quad.texture)
                SDL_SetTextureBlendMode(quad.texture, quad.blend);
            else
                SDL_SetRenderDrawBlendMode(renderer, quad.blend);
            SDL_RenderGeometry(renderer, quad.texture, quad.vertices.data(), 4, kQuadIndices, 6);
        }
        SDL_RenderPresent(renderer);
    }
    state.counters["quads"] = static_cast<double>(quads.size());
    // Textures go before the renderer that owns them, and the renderer before its window.
    for (const auto& [handle, texture] : textures) {
        if (texture)
            SDL_DestroyTexture(texture);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

}

BENCHMARK(BM_BattleFrame_Road)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleFrame_Update)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleFrame_Baseline)->Unit(benchmark::kMillisecond);
