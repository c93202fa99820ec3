// 2000 sprite nodes of a few textures drawn through the scene graph's ordering and DrawNode, beside the same
// quads handed straight to SDL_RenderGeometry on a renderer of the same kind.
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "media/SceneGraph.h"
#include "media/SceneNode.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <vector>

namespace {

constexpr int kNodes = 2000;
constexpr int kTextures = 4;
constexpr int kTextureSize = 32;
constexpr int kQuadSize = 24;
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// Packs one opaque ARGB texel: red is a ramp that the mask wraps at 256, green its complement,
// blue fixed per texture. For texture 1 at x 2, y 3 the shade is 14 + 9 + 40 = 63, giving
// 0xFF3FC03C. Blue has no mask, so a texture index above 4 would spill into green.
uint32_t TexelOf(int texture, int x, int y)
{
    uint32_t shade = static_cast<uint32_t>((x * 7 + y * 3 + texture * 40) & 0xFF);
    return 0xFF000000u | (shade << 16) | ((255 - shade) << 8) | static_cast<uint32_t>(texture * 60);
}

// One quad to draw: its top left corner in window pixels, an index into the benchmark's texture
// list and a draw layer.
struct QuadPlace {
    float x;
    float y;
    int texture;
    int layer;
};

// The fixed seed gives both benchmarks the same quads on every run. Texture and layer cycle with
// periods 4 and 3, so all twelve pairs occur.
std::vector<QuadPlace> Places()
{
    std::vector<QuadPlace> places;
    uint32_t seed = 12345;
    for (int i = 0; i < kNodes; ++i) {
        // Unsigned overflow wraps, as this generator needs. The shift drops the low bits, which
        // repeat after few steps.
        seed = seed * 1103515245u + 12345u;
        // The remainder by 776 keeps x within 0 to 775, so the right edge ends at 799 at most and
        // no quad is clipped.
        float x = static_cast<float>((seed >> 8) % (kScreenWidth - kQuadSize));
        seed = seed * 1103515245u + 12345u;
        float y = static_cast<float>((seed >> 8) % (kScreenHeight - kQuadSize));
        places.push_back({ x, y, i % kTextures, i % 3 });
    }
    return places;
}

// Writes the storage path and the window settings before it asks for the graph, so they are in
// place when the graph is first created here.
SceneGraph* StartGraph()
{
    static std::filesystem::path storage = [] {
        std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarvex-scene-bench";
        std::filesystem::create_directories(folder);
        return folder;
    }();
    Application::Instance()->SetStoragePath(storage.string() + "/");
    ConfigData& settings = *Config::Instance()->data;
    settings.fullScreen = false;
    settings.windowWidth = kScreenWidth;
    settings.windowHeight = kScreenHeight;
    return SceneGraph::Instance();
}

// Textures and nodes are built before the loop, so only the frame itself is timed.
void BM_SceneDraw_Road(benchmark::State& state)
{
    SceneGraph* graph = StartGraph();
    HGE* hge = graph->GetEngine();
    std::vector<IntrusivePtr<TextureData>> textures;
    for (int t = 0; t < kTextures; ++t) {
        auto texture = MakeCounted<DynamicTexture>(kTextureSize, kTextureSize);
        uint32_t* pixels = hge->Texture_Lock(texture->GetHandle(), false);
        // Rows are addressed with a stride of kTextureSize pixels, so the locked buffer has to be
        // packed without row padding.
        for (int y = 0; y < kTextureSize; ++y) {
            for (int x = 0; x < kTextureSize; ++x)
                pixels[y * kTextureSize + x] = TexelOf(t, x, y);
        }
        hge->Texture_Unlock(texture->GetHandle());
        textures.push_back(MakeCounted<TextureData>(texture));
    }
    auto root = MakeCounted<SceneNode>();
    for (const QuadPlace& place : Places()) {
        auto node = MakeCounted<SceneNode>();
        SpriteGeometry g;
        g.Init(kTextureSize, kTextureSize, kQuadSize, kQuadSize);
        node->SetGeometry(g);
        node->SetTexture(textures[place.texture], false);
        node->SetLayer(place.layer, false);
        // Turns a top left corner in window pixels into a centre measured from the middle of the
        // screen: a place at 0, 0 becomes -388, -288.
        node->SetPosition(
            place.x + kQuadSize / 2.0f - kScreenWidth / 2.0f, place.y + kQuadSize / 2.0f - kScreenHeight / 2.0f, 0);
        root->Attach(node);
    }
    graph->RegisterNode(root, true, true);
    for (auto _ : state) {
        graph->BeginFrame();
        graph->Render();
        graph->EndFrame();
    }
    state.counters["txswitch%"] = graph->GetTextureSwitchShare();
    // The graph outlives this function, and the library may call the function several times to
    // settle the iteration count. A root left registered would be drawn again in the later runs.
    graph->UnregisterNode(root, true, true, false);
}

// Sorting and vertex building happen before the loop, so the timed part is clearing, one geometry
// call per quad and presenting.
void BM_SceneDraw_Baseline(benchmark::State& state)
{
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kScreenWidth, kScreenHeight, 0);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        state.SkipWithError("no renderer");
        return;
    }
    std::vector<SDL_Texture*> textures;
    for (int t = 0; t < kTextures; ++t) {
        SDL_Texture* texture = SDL_CreateTexture(
            renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kTextureSize, kTextureSize);
        std::vector<uint32_t> pixels(kTextureSize * kTextureSize);
        for (int y = 0; y < kTextureSize; ++y) {
            for (int x = 0; x < kTextureSize; ++x)
                pixels[y * kTextureSize + x] = TexelOf(t, x, y);
        }
        // The pitch is in bytes: 32 texels of 4 bytes make 128 per row.
        SDL_UpdateTexture(texture, nullptr, pixels.data(), kTextureSize * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        textures.push_back(texture);
    }
    // The scene graph's order: layer, then the order the nodes were made.
    std::vector<QuadPlace> places = Places();
    // The sort must be stable to keep creation order within a layer. Layer 0 then holds places 0,
    // 3, 6, 9 with textures 0, 3, 2, 1, so each quad uses another texture than the one before it.
    std::stable_sort(
        places.begin(), places.end(), [](const QuadPlace& a, const QuadPlace& b) { return a.layer < b.layer; });
    std::vector<std::array<SDL_Vertex, 4>> quads;
    for (const QuadPlace& place : places) {
        SDL_Color white { 255, 255, 255, 255 };
        float x0 = place.x;
        float y0 = place.y;
        float x1 = place.x + kQuadSize;
        float y1 = place.y + kQuadSize;
        quads.push_back({ SDL_Vertex { { x0, y0 }, white, { 0, 0 } }, SDL_Vertex { { x1, y0 }, white, { 1, 0 } },
            SDL_Vertex { { x1, y1 }, white, { 1, 1 } }, SDL_Vertex { { x0, y1 }, white, { 0, 1 } } });
    }
    // Two triangles that share the diagonal from the top left to the bottom right corner.
    static const int kIndices[6] = { 0, 1, 2, 0, 2, 3 };
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        // Quads and places are matched by index, so places must keep its order once the quads are
        // built.
        for (size_t i = 0; i < quads.size(); ++i)
            SDL_RenderGeometry(renderer, textures[places[i].texture], quads[i].data(), 4, kIndices, 6);
        SDL_RenderPresent(renderer);
    }
    // Textures go before their renderer, because destroying the renderer frees the textures that
    // still belong to it.
    for (SDL_Texture* texture : textures)
        SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

}

BENCHMARK(BM_SceneDraw_Road)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneDraw_Baseline)->Unit(benchmark::kMillisecond);
