#pragma once

#include "core/util/Vector3.h"
#include "gui/GUIScreen.h"
#include "media/SceneNode.h"

#include <string>

// A small modal text window with an OK and a cancel button, optionally with an arrow at a spot of the screen. It
// holds the game timer (one counted hold) from its making to its destruction, also when its layout fails.
class HintScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/hintscreen.xml";
    static constexpr const char* kArrowPath = "/-object/status/arrow.xml";
    static constexpr int32_t kArrowLayer = 18;
    static constexpr int32_t kMessageFont = 1;

    explicit HintScreen(const std::string& text);
    ~HintScreen() override;

    const std::string& GetText() const { return m_text; }

    // Called once when the screen goes, by its buttons or by the battle's popup closing.
    void (*onClosed)() { nullptr };

    // Moves the window ("form") to the screen position.
    void MoveTo(const Vector3& position);
    // The pointer arrow at a screen position, turned by the angle in radians; it replaces the previous one.
    void ShowArrow(const Vector3& position, float angle);
    const IntrusivePtr<SceneNode>& GetArrow() const { return m_arrow; }

private:
    std::string m_text;
    IntrusivePtr<SceneNode> m_arrow;
};
