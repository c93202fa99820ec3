#pragma once

#include "core/object/BaseCounted.h"
#include "core/object/IntrusivePtr.h"
#include "gui/GUIProgressbarStyle.h"
#include "media/SceneNode.h"

#include <cstdint>

// What of the progress bar follows its style: the layout of the foreground along the bar and the setters that
// redraw the value.
class GUIProgressBar : public Object {
public:
    // Changes of the value up to this are not worth a redraw.
    static constexpr float kValueStep = 0.001f;

    GUIProgressBar(const IntrusivePtr<GUIProgressbarStyle>& style, const IntrusivePtr<SceneNode>& node, float length,
        float thickness);

    // Replaces the container of the bar's parts with a new one laid out from the style.
    void Rebuild();
    // Clamped to [0, 1].
    void SetValue(float value);
    // False for an index the style has no indicator for.
    bool SetIndicator(int32_t index);
    void SetAnimationNode(const IntrusivePtr<SceneNode>& node);

    IntrusivePtr<GUIProgressbarStyle> GetStyle() const { return m_style; }
    IntrusivePtr<SceneNode> GetNode() const { return m_node; }
    IntrusivePtr<SceneNode> GetContainer() const { return m_container; }
    float GetLength() const { return m_length; }
    float GetThickness() const { return m_thickness; }
    float GetValue() const { return m_value; }
    int32_t GetIndicator() const { return m_indicator; }
    IntrusivePtr<SceneNode> GetAnimationNode() const { return m_animationNode; }

protected:
    // Redraws the value over the laid-out parts; the widget supplies the drawing.
    virtual void RefreshDisplay() { }

private:
    IntrusivePtr<GUIProgressbarStyle> m_style;
    float m_length { 0 };
    float m_thickness { 0 };
    IntrusivePtr<SceneNode> m_node;
    IntrusivePtr<SceneNode> m_container;
    float m_value { 0 };
    int32_t m_indicator { 0 };
    IntrusivePtr<SceneNode> m_animationNode;
};
