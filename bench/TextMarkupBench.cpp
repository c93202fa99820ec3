// A 200-line marked-up text built into a block, beside the same text stripped of its codes and laid out one glyph
// node per character; and word wrap of ten times the words (road) against the plain number (baseline), which should
// take at most eleven times as long.
#include "HeadlessEngine.h"
#include "gui/TextBlock.h"
#include "gui/TextMarkup.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 200;
constexpr int kWrapWords = 500;
constexpr int kWrapScale = 10;
constexpr float kWrapWidth = 300.0f;

// The static starts the engine on the first call only, so whichever benchmark runs first pays for
// it, outside its timed loop.
IntrusivePtr<Font> StartFont()
{
    static IntrusivePtr<Font> font = StartHeadlessEngine("tarvex-markup-bench");
    return font;
}

std::string MarkedUpText()
{
    std::string text;
    for (int i = 0; i < kLines; ++i) {
        text += "#[*" + std::to_string(i % 3) + "]";
        if (i % 10 == 0)
            text += "#[!0x80000040]";
        text += "#{!0xFFFF8000}Line " + std::to_string(i) + "#{!} of the #{!0xFF00FF00}marked-up#{!} text, a tab"
            + "#{^200}and #{!0xFFFFFFFF!0xFFFFFFFF!0xFF8080FF!0xFF8080FF}a gradient#{!} to the end.\n";
    }
    return text;
}

// Breaks the line after every 40th word: 500 words give 12 full lines and 20 words over.
std::string Words(int count)
{
    static const char* const kWords[] = { "The", "quick", "brown", "fox,", "jumps", "over", "the", "lazy", "dog." };
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += kWords[i % 9];
        text += i % 40 == 39 ? "\n" : " ";
    }
    return text;
}

void BM_TextBlock_Road(benchmark::State& state)
{
    // Called for its effect: the engine has to run before a block is built.
    StartFont();
    const std::string text = MarkedUpText();
    for (auto _ : state) {
        auto root = MakeCounted<SceneNode>();
        benchmark::DoNotOptimize(BuildTextBlock(text, root, 0, 0xFFFFFFFF, -1, 0xFF000000));
    }
}
BENCHMARK(BM_TextBlock_Road)->Unit(benchmark::kMillisecond);

void BM_TextBlock_Baseline(benchmark::State& state)
{
    IntrusivePtr<Font> font = StartFont();
    const std::string text = StripMarkup(MarkedUpText(), kStripAll);
    for (auto _ : state) {
        // One node per line, as the block has.
        auto root = MakeCounted<SceneNode>();
        auto line = MakeCounted<SceneNode>();
        float pen = 0;
        for (char c : text) {
            if (c == '\n') {
                // A line joins the root only at its line break, so a text that did not end in one
                // would lose its last line.
                root->Attach(line);
                line = MakeCounted<SceneNode>();
                // The finished line is already attached, so the child count is the new line's
                // index: the second line sits one line height down.
                line->SetPosition(0, font->lineHeight * static_cast<float>(root->GetChildren()->Size()), 0);
                pen = 0;
                continue;
            }
            // The cast keeps bytes above 127 from turning into negative character codes.
            IntrusivePtr<SceneNode> glyph = font->CreateGlyph(static_cast<uint8_t>(c), 0xFFFFFFFF, -1, 0xFF000000);
            const Font::Character& character = font->GetCharacter(static_cast<uint8_t>(c));
            // Glyphs are placed by their centre while the pen marks the left edge: with widths of
            // 10 the first two sit at 5 and 15.
            glyph->SetPosition(pen + character.width / 2, character.height / 2, 0);
            line->Attach(glyph);
            pen += character.width;
        }
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_TextBlock_Baseline)->Unit(benchmark::kMillisecond);

// The text is made before the loop, so the two benchmarks differ in word count alone.
void WrapWords(benchmark::State& state, int count)
{
    IntrusivePtr<Font> font = StartFont();
    const std::string text = Words(count);
    for (auto _ : state)
        benchmark::DoNotOptimize(WordWrap(text, kWrapWidth, font, 0, nullptr, nullptr));
}

void BM_WordWrap_Road(benchmark::State& state)
{
    WrapWords(state, kWrapWords * kWrapScale);
}
BENCHMARK(BM_WordWrap_Road)->Unit(benchmark::kMicrosecond);

void BM_WordWrap_Baseline(benchmark::State& state)
{
    WrapWords(state, kWrapWords);
}
BENCHMARK(BM_WordWrap_Baseline)->Unit(benchmark::kMicrosecond);

}
