/*
 * Shows a short-lived text by building one scene node and handing it to the current scene graph.
 * The node carries its own lifetime, velocity and colour keyframes, so nothing has to drive or
 * remove it afterwards.
 */
#include "screens/lobby/common/ShowFloatingText.h"

#include "core/app/Application.h"
#include "gui/TextBlock.h"
#include "media/Keyframe.h"
#include "media/SceneGraph.h"
#include "media/SceneNode.h"

namespace {

constexpr int32_t kFont = 1;
constexpr uint32_t kColor = 0xFFFFFFFF;
constexpr int32_t kShadowType = 0;
constexpr uint32_t kShadowColor = 0xFF000000;
constexpr int kAlignLeft = 1;
constexpr int kAlignMiddle = 0;
constexpr int32_t kLayer = 50;
constexpr int64_t kLifetimeMs = 1500;
constexpr float kRiseSpeed = -30.0f;
constexpr int64_t kShownMs = 150;
constexpr int64_t kHeldMs = 1400;
// White with zero alpha, so the fade changes only the opacity and not the hue.
constexpr uint32_t kShowFloatingTextClearWhite = 0x00FFFFFF;

void AddColorKeyframe(SceneNode& node, int64_t time, uint32_t color)
{
    auto keyframe = MakeCounted<Keyframe>(time);
    keyframe->SetColor(color);
    node.AddKeyframe(keyframe);
}

}

void ShowFloatingText(const Vector3& position, const std::string& text)
{
    auto node = MakeCounted<SceneNode>();
    BuildTextBlock(text, node, kFont, kColor, kShadowType, kShadowColor);
    node->AlignAt(Vector2(position.x, position.y), kAlignLeft, kAlignMiddle, false);
    node->SetTimer(Application::Instance()->GetGameTimer(), true, false);
    node->SetLayer(kLayer, true);
    node->SetLifetime(kLifetimeMs);
    node->SetVelocity(Vector3(0, kRiseSpeed, 0));
    node->SetAlpha(0);
    // Keyframe times are absolute on the node's clock, so the time is read after the timer is set.
    // The text is full at 150 ms, holds until 1400 and is clear at 1500, when its lifetime ends.
    int64_t now = node->Now();
    AddColorKeyframe(*node, now + kShownMs, kColor);
    AddColorKeyframe(*node, now + kHeldMs, kColor);
    AddColorKeyframe(*node, now + kLifetimeMs, kShowFloatingTextClearWhite);
    if (SceneGraph* graph = SceneGraph::Current())
        graph->RegisterNode(node, true, true);
}
