#pragma once

#include "gui/GUISomeStyle.h"

#include <vector>

// The look of a progress bar: the foreground it is laid out from and its indicators.
class GUIProgressbarStyle : public GUISomeStyle {
public:
    struct Indicator {
        IntrusivePtr<SceneNode> staticNode;
        IntrusivePtr<SceneNode> animatedNode;
    };

    GUIProgressbarStyle() = default;
    explicit GUIProgressbarStyle(const XMLElement& element);

    int32_t GetType() const override { return kProgressbarType; }

    // Copies of the foreground across a bar of the length, as a new container; the bar's node is scaled to the
    // thickness. Null without a foreground.
    IntrusivePtr<SceneNode> LayOut(SceneNode& barNode, float length, float thickness) const;

    IntrusivePtr<SceneNode> foreground;
    float cornerWidth { 0 };
    std::vector<Indicator> indicators;
};
