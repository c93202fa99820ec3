#include "media/CreateBarNode.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr uint32_t kTrackColor = 0xC0000000;
constexpr float kFillDepth = -0.001f;
constexpr std::array<uint32_t, 2> kFillColors { 0xFF20D020, 0xFF2080F0 };

// Anchored at its left edge's middle.
IntrusivePtr<SceneNode> Strip(float width, float height, uint32_t color)
{
    auto node = MakeCounted<SceneNode>();
    SpriteGeometry geometry;
    geometry.Init(width, height, -1, -1);
    geometry.anchorX = 0;
    geometry.SetColor(color);
    node->SetGeometry(geometry);
    return node;
}

}

IntrusivePtr<SceneNode> CreateBarNode(int32_t kind, float width, float height, float fraction)
{
    float shown = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
    uint32_t fillColor = kFillColors[kind > 0 && static_cast<size_t>(kind) < kFillColors.size() ? kind : 0];
    // The track is centred on the bar's position, the fill grows from its left edge.
    IntrusivePtr<SceneNode> bar = Strip(width, height, kTrackColor);
    SpriteGeometry track = bar->GetGeometry();
    track.anchorX = width / 2;
    bar->SetGeometry(track);
    IntrusivePtr<SceneNode> fill = Strip(width * shown, height, fillColor);
    fill->SetPosition(-width / 2, 0, kFillDepth);
    bar->Attach(fill);
    return bar;
}
