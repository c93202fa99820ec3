/*
 * Builds a bar as a small scene tree: a root with three flat quads for frame, background and fill.
 * The fraction is cleaned once and then sets both the fill's width and its colour. A vertical bar
 * is the horizontal one turned at the root.
 */
#include "media/CreateBarNode.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr uint32_t kFrameColor = 0xFF1FB013;
constexpr uint32_t kBackgroundColor = 0xFF000000;
constexpr uint32_t kLowColor = 0xFFFF3300;
constexpr uint32_t kMiddleColor = 0xFFFFFF00;
constexpr uint32_t kHighColor = 0xFFBFF354;
constexpr float kLowBelow = 0.33f;
constexpr float kMiddleBelow = 0.66f;
// Greater depth is drawn first, so the fill covers the background and that covers the frame.
constexpr float kFrameDepth = -10.0f;
constexpr float kBackgroundDepth = -10.1f;
constexpr float kFillDepth = -10.2f;

IntrusivePtr<SceneNode> Quad(float width, float height, uint32_t color)
{
    auto node = MakeCounted<SceneNode>();
    SpriteGeometry geometry;
    geometry.Init(width, height, -1, -1);
    geometry.SetColor(color);
    node->SetGeometry(geometry);
    return node;
}

uint32_t FillColor(float fraction)
{
    if (fraction < kLowBelow)
        return kLowColor;
    return fraction < kMiddleBelow ? kMiddleColor : kHighColor;
}

}

IntrusivePtr<SceneNode> CreateBarNode(bool horizontal, float width, float height, float fraction)
{
    // The test for not a number comes first because clamp would let it through.
    const float shown = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
    auto root = MakeCounted<SceneNode>();
    IntrusivePtr<SceneNode> frame = Quad(width + 2, height + 2, kFrameColor);
    frame->SetPosition(0, 0, kFrameDepth);
    IntrusivePtr<SceneNode> background = Quad(width, height, kBackgroundColor);
    background->SetPosition(0, 0, kBackgroundDepth);
    IntrusivePtr<SceneNode> fill = Quad(width * shown, height, FillColor(shown));
    SpriteGeometry geometry = fill->GetGeometry();
    // Growing from the left edge needs the anchor there: at width 100 and fraction 0.25 the fill
    // spans -50 to -25.
    geometry.anchorX = 0;
    fill->SetGeometry(geometry);
    fill->SetPosition(-width / 2, 0, kFillDepth);
    root->Attach(frame);
    root->Attach(background);
    root->Attach(fill);
    if (!horizontal)
        root->SetRotation(-std::numbers::pi_v<float> / 2, true);
    return root;
}
