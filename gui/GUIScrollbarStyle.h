#pragma once

#include "gui/GUISomeStyle.h"

// The look of a scroll bar: its track, the filled indicator, the arrows and the thumb.
class GUIScrollbarStyle : public GUISomeStyle {
public:
    GUIScrollbarStyle() = default;
    explicit GUIScrollbarStyle(const XMLElement& element);

    int32_t GetType() const override { return kScrollbarType; }

    // A thumb of the entry along the length, raised first to the entry's minimum length and given back so: the caps
    // d = floor(length - minimum) apart, the centre stretched between them. Null for an entry without caps.
    static IntrusivePtr<SceneNode> BuildThreeSliceBar(const Thumb& entry, float& length);

    int32_t backgroundFillType { 0 };
    IntrusivePtr<SceneNode> background;
    int32_t indicatorFillType { 0 };
    IntrusivePtr<SceneNode> indicator;
    IntrusivePtr<SceneNode> arrow;
    IntrusivePtr<SceneNode> arrowHighlighted;
    Thumb thumb;
    Thumb thumbHighlighted;
    float arrowHeight { 0 };
    float arrowWidth { 0 };
};
