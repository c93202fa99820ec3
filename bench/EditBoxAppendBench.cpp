// Chat lines with colours and a link each appended to a read-only multi-line edit box (road), at 50 lines and at
// 5,000 lines: an append should cost about the same at both sizes (at most 1.5 times). Beside it, the same line laid
// out into glyph and link nodes by the text-run renderer (baseline).
#include "HeadlessEngine.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIScreen.h"
#include "gui/LinkHandler.h"
#include "gui/LinkManager.h"
#include "gui/TextRun.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

constexpr float kBoxWidth = 400.0f;
constexpr float kBoxHeight = 300.0f;
constexpr float kLinkWidth = 40.0f;

// A player link: a fixed-width quad in the line's colour.
class PlayerLinks : public LinkHandler {
public:
    PlayerLinks()
        : LinkHandler(11)
    {
    }

    IntrusivePtr<TextObject> CreateTextNode(const std::vector<std::string>& arguments, const TextRun& style) override
    {
        auto node = MakeCounted<SceneNode>();
        SpriteGeometry g;
        g.Init(kLinkWidth, style.font->lineHeight, -1, -1);
        g.SetColor(style.color);
        node->SetGeometry(g);
        auto link = MakeCounted<TextObject>(node, "Player", 0, Vector2());
        link->text = arguments.empty() ? std::string() : arguments.front();
        link->min = Vector2(-kLinkWidth / 2, -style.font->lineHeight / 2);
        link->max = Vector2(kLinkWidth / 2, style.font->lineHeight / 2);
        return link;
    }

    bool Activate(const std::vector<std::string>&, int32_t) override { return true; }
};

IntrusivePtr<Font> StartEngine()
{
    static IntrusivePtr<Font> font = [] {
        IntrusivePtr<Font> started = StartHeadlessEngine("tarvex-editbox-bench");
        LinkManager::Instance()->RegisterHandler("player", MakeCounted<PlayerLinks>());
        return started;
    }();
    return font;
}

std::string ChatLine(int64_t index)
{
    return "#{!0xFFFFC040}[12:" + std::to_string(10 + index % 50) + "]#{!} #{:player|Player" + std::to_string(index)
        + "}#{!0xFF80FF80}: line " + std::to_string(index) + " of the chat, with some words after the name";
}

// A chat view as a screen builds it.
struct ChatView {
    IntrusivePtr<GUIScreen> screen { MakeCounted<GUIScreen>() };
    IntrusivePtr<GUIEditBox> box { MakeCounted<GUIEditBox>() };

    explicit ChatView(int64_t lines)
    {
        box->SetMultiline(true);
        box->SetMarkupFlags(true, true, true, false);
        box->SetFont(0);
        box->SetSize(kBoxWidth, kBoxHeight);
        box->Build(*screen->GetRootComponent());
        box->SetMode(GUIEditBox::kModeReadOnly);
        for (int64_t i = 0; i < lines; ++i)
            Append(i);
    }

    // As a chat channel shows a line.
    void Append(int64_t index)
    {
        box->AppendText(ChatLine(index), true);
        box->ScrollToEnd();
    }
};

void BM_EditBoxAppend_Road(benchmark::State& state)
{
    StartEngine();
    const int64_t lines = state.range(0);
    ChatView view(lines - 1);
    for (auto _ : state) {
        view.Append(lines);
        state.PauseTiming();
        view.box->SetSelection(GUIEditBox::Position { GUIEditBox::kWholeLine, view.box->GetLineCount() - 2 },
            GUIEditBox::Position { GUIEditBox::kWholeLine, GUIEditBox::kWholeLine });
        view.box->DeleteSelection();
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(view.box->GetLineCount() + 1);
}
BENCHMARK(BM_EditBoxAppend_Road)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_EditBoxAppend_Baseline(benchmark::State& state)
{
    IntrusivePtr<Font> font = StartEngine();
    const std::string line = ChatLine(state.range(0));
    for (auto _ : state) {
        auto root = MakeCounted<SceneNode>();
        benchmark::DoNotOptimize(LayoutTextRun(font, line, root.Get(), 0xFFFFFFFF, 0, 0, true));
    }
}
BENCHMARK(BM_EditBoxAppend_Baseline)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);

}
