#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIBaseObject.h"
#include "gui/GUIComponent.h"
#include "gui/GUIProgressbarStyle.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <string>

class XMLElement;

// A framed bar that fills from its start to a fraction between 0 and 1, still or with a moving texture. It is built
// horizontally; a vertical bar is the same tree turned by a quarter turn. It takes no input.
class GUIProgressBar : public GUIBaseObject {
public:
    static constexpr int32_t kType = 7;
    // Changes of the value up to this are not worth a redraw.
    static constexpr float kValueStep = 0.001f;
    // Game-clock milliseconds between two steps of the moving texture.
    static constexpr int64_t kAnimationStepMs = 25;
    static constexpr float kDefaultAnimationWrap = 256.0f;

    // From a "progressbar" element of a layout, inside the hosting component.
    GUIProgressBar(GUIComponent& host, const XMLElement& element);
    GUIProgressBar() = default;
    ~GUIProgressBar() override;

    // False, with a warning, without a style: nothing is built then.
    bool Build(GUIComponent& host, const IntrusivePtr<GUIProgressbarStyle>& style, bool vertical, float length,
        float thickness);

    // Clamped to 0 ... 1; a change of a thousandth or less is ignored.
    void SetValue(float value);
    // False for an index the style has no indicator pair for.
    bool SetIndicator(int32_t index);
    // Texture pixels per step of the moving fill; 0 fills still.
    void SetAnimation(int32_t pixelsPerStep);

    int32_t GetType() const override { return kType; }
    // Moves the animated fill's texture on.
    void Update() override;

    IntrusivePtr<GUIProgressbarStyle> GetStyle() const { return m_style; }
    bool IsVertical() const { return m_vertical; }
    float GetValue() const { return m_value; }
    int32_t GetIndicator() const { return m_indicator; }
    int32_t GetAnimation() const { return m_animation; }
    float GetAnimationOffset() const { return m_animationOffset; }
    float GetAnimationWrap() const { return m_animationWrap; }
    float GetLength() const { return m_length; }
    float GetThickness() const { return m_thickness; }
    IntrusivePtr<SceneNode> GetRootNode() const { return m_rootNode; }
    IntrusivePtr<SceneNode> GetFrameNode() const { return m_frameNode; }
    IntrusivePtr<SceneNode> GetFillNode() const { return m_fillNode; }
    IntrusivePtr<SceneNode> GetAnimatedImage() const { return m_animatedImage; }

private:
    void ReadElement(GUIComponent& host, const XMLElement& element);
    void ReleaseNodes();
    // The frame from the style's foreground, then the fill.
    void LayOut();
    void Refresh();
    void AddFillPiece(const IntrusivePtr<SceneNode>& piece, float x);
    void ApplyAnimationOffset();

    std::string m_styleName;
    IntrusivePtr<GUIProgressbarStyle> m_style;
    int64_t m_lastStep { 0 };
    bool m_vertical { true };
    float m_value { 0 };
    int32_t m_indicator { 0 };
    int32_t m_animation { 0 };
    float m_animationOffset { 0 };
    float m_animatedTextureX { 0 };
    float m_length { 0 };
    float m_thickness { 0 };
    float m_animationWrap { kDefaultAnimationWrap };
    IntrusivePtr<SceneNode> m_fillNode;
    IntrusivePtr<SceneNode> m_animatedImage;
    IntrusivePtr<SceneNode> m_frameNode;
    IntrusivePtr<SceneNode> m_rootNode;
};
