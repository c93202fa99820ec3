#pragma once

#include "core/util/Vector3.h"
#include "gui/GUISomeStyle.h"
#include "sound/Sound.h"

#include <array>

// The look of a tab strip: tab images per state, the line under the tabs, close and scroll buttons, caption styles.
class GUITabStyle : public GUISomeStyle {
public:
    static constexpr float kDefaultCaptionBound = 2.0f;
    // Sizes below this are taken from the button's normal node.
    static constexpr float kMinimumButtonSize = 2.0f;

    enum ETabImage { kTabNormal = 0, kTabHighlighted = 1, kTabSelected = 2 };
    enum EScrollButton { kScrollNormal = 0, kScrollSelected = 1, kScrollHighlight = 2 };
    enum ECaptionStyle { kCaptionActive = 0, kCaptionNormal = 1, kCaptionStatic = 2 };

    struct CloseButton {
        IntrusivePtr<SceneNode> normal;
        IntrusivePtr<SceneNode> selected;
        float width { 0 };
        float height { 0 };
        Vector3 offset;
    };

    GUITabStyle() = default;
    explicit GUITabStyle(const XMLElement& element);

    int32_t GetType() const override { return kTabType; }

    std::array<Strip, 3> tabImages;
    IntrusivePtr<SceneNode> line;
    int32_t lineFillType { 0 };
    CloseButton closeButton;
    // The close button of the selected tab.
    CloseButton activeCloseButton;
    std::array<IntrusivePtr<SceneNode>, 3> scrollButtons;
    std::array<std::string, 3> captionStyles;
    float captionBound { kDefaultCaptionBound };
    IntrusivePtr<Sound> switchSound;
    IntrusivePtr<SceneNode> highlight;

private:
    static void ReadNormalButton(CloseButton& button, const XMLElement& element);
    static void ReadSelectedButton(CloseButton& button, const XMLElement& element);
    static void FillButtonSize(CloseButton& button);
};
