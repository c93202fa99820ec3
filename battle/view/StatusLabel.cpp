/*
 * Builds the label from the bottom up: the lines run from text3 to text1, and y falls as they
 * climb. An empty line is skipped before y moves, so the lowest line present stands at the label's
 * point.
 */
#include "battle/view/StatusLabel.h"

#include "gui/TextBlock.h"
#include "media/ShadowPlacement.h"

#include <array>

namespace {

constexpr uint32_t kStatusLabelOutline = 0xFF000000;
constexpr uint32_t kStatusLabelColour = 0xFFFFFFFF;
constexpr int32_t kStatusLabelShadow = kShadowOutline;
constexpr int32_t kStatusLabelSmallFont = 1;
constexpr int32_t kStatusLabelLargeFont = 2;

struct StatusLine {
    // Borrowed from the caller's string, which outlives the table because both last for the call.
    const std::string* text;
    int32_t font;
    // How far above the line below it this one stands.
    float rise;
};

} // namespace

IntrusivePtr<SceneNode> BuildStatusLabel(const std::string& text1, const std::string& text2, const std::string& text3,
    const IntrusivePtr<SceneNode>& effect)
{
    auto label = MakeCounted<SceneNode>();
    const std::array<StatusLine, 3> lines { StatusLine { &text3, kStatusLabelLargeFont, 0.0f },
        StatusLine { &text2, kStatusLabelSmallFont, 20.0f }, StatusLine { &text1, kStatusLabelSmallFont, 15.0f } };
    float y = 0.0f;
    bool first = true;
    for (const StatusLine& line : lines) {
        if (line.text->empty())
            continue;
        // With three lines y is 0, -20 and -35 from the bottom up; without text2, text1 stands at
        // -15.
        if (!first)
            y -= line.rise;
        auto block = MakeCounted<SceneNode>();
        if (!BuildTextBlock(*line.text, block, line.font, kStatusLabelColour, kStatusLabelShadow, kStatusLabelOutline))
            continue;
        first = false;
        label->Attach(block);
        block->AlignAt(Vector2(0.0f, y), SceneNode::kAlignHorizontalCentre, SceneNode::kAlignVerticalCentre, false);
    }
    if (effect) {
        effect->SetVivid(true);
        label->Attach(effect);
    }
    return label;
}
