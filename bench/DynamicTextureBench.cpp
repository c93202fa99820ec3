// Painting into dynamic textures: a whole-texture copy in each pixel mode, and baking a line of text-sized glyph
// nodes into one texture, as the text builders do.
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "media/DynamicTexture.h"
#include "media/SceneGraph.h"
#include "media/SceneNode.h"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

constexpr int kCopySize = 256;
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 12;
// At 8 pixels a glyph, one row of this texture holds 16 glyphs.
constexpr int kFontSize = 128;

// Can be called by each benchmark: the static initialiser makes the folder once, while the
// settings are simply written again. They are set before SceneGraph::Instance() is asked for.
SceneGraph* StartGraph()
{
    static std::filesystem::path storage = [] {
        std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarvex-dynamic-texture-bench";
        std::filesystem::create_directories(folder);
        return folder;
    }();
    Application::Instance()->SetStoragePath(storage.string() + "/");
    ConfigData& settings = *Config::Instance()->data;
    settings.fullScreen = false;
    settings.windowWidth = 320;
    settings.windowHeight = 240;
    return SceneGraph::Instance();
}

// Every pixel gets the colour as given, alpha included, because the fill replaces and doesn't
// blend.
IntrusivePtr<DynamicTexture> Filled(int size, uint32_t color)
{
    auto texture = MakeCounted<DynamicTexture>(size, size);
    texture->BeginDraw(0, 0, 0, 0);
    texture->FillRect(DynamicTexture::kPixelReplace, color, 0, 0, 0, 0);
    texture->EndDraw();
    return texture;
}

void BM_CopyTexture(benchmark::State& state)
{
    StartGraph();
    auto mode = static_cast<int>(state.range(0));
    IntrusivePtr<DynamicTexture> source = Filled(kCopySize, 0x80C08040);
    IntrusivePtr<DynamicTexture> target = Filled(kCopySize, 0xFF204060);
    // The target isn't refilled between passes, so each copy draws over the result of the one
    // before.
    for (auto _ : state) {
        target->BeginDraw(0, 0, 0, 0);
        target->PutTexture(source->GetHandle(), 0, 0, 0, 0, 0, 0, mode, 0xFFFFFFFF);
        target->EndDraw();
    }
    // An item is one pixel: 256 * 256 = 65536 per copy.
    state.SetItemsProcessed(state.iterations() * kCopySize * kCopySize);
}
// DenseRange includes both ends, so modes 0, 1, 2 and 3 each get a run.
BENCHMARK(BM_CopyTexture)->DenseRange(0, 3);

void BM_BakeTextLine(benchmark::State& state)
{
    StartGraph();
    auto glyphs = static_cast<int>(state.range(0));
    IntrusivePtr<DynamicTexture> font = Filled(kFontSize, 0xFFFFFFFF);
    for (auto _ : state) {
        // Each pass bakes a newly built tree, and building it is kept out of the time.
        state.PauseTiming();
        auto root = MakeCounted<SceneNode>();
        for (int i = 0; i < glyphs; ++i) {
            auto glyph = MakeCounted<SceneNode>();
            SpriteGeometry g;
            g.Init(kGlyphWidth, kGlyphHeight, -1, -1);
            // Wraps at the texture's right edge: glyph 15 reads from x = 120, glyph 16 from 128 %
            // 128 = 0.
            g.textureX = static_cast<float>((i * kGlyphWidth) % kFontSize);
            glyph->SetGeometry(g);
            glyph->SetDynamicTexture(font);
            glyph->SetPosition(static_cast<float>(i * kGlyphWidth), 0, 0);
            root->Attach(glyph);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(root->BakeToTexture());
    }
    state.SetItemsProcessed(state.iterations() * glyphs);
}
BENCHMARK(BM_BakeTextLine)->Arg(16)->Arg(64);

}
