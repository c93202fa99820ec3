#pragma once

#include "core/util/Vector3.h"
#include "gui/GUIScreen.h"

#include <string>

// A small modal text window of the battle's tutorial with an OK button. The game timer stands still from its
// making to its destruction.
class HintScreen : public GUIScreen {
public:
    explicit HintScreen(const std::string& text);
    ~HintScreen() override;

    const std::string& GetText() const { return m_text; }

    // Called once when the screen goes, by its button or by the battle's popup closing.
    void (*onClosed)() { nullptr };

    // The pointer arrow at a screen position, turned by the angle in radians; only kept for now.
    void ShowArrow(const Vector3& position, float angle);
    bool HasArrow() const { return m_arrowShown; }
    const Vector3& GetArrowPosition() const { return m_arrowPosition; }
    float GetArrowAngle() const { return m_arrowAngle; }

private:
    std::string m_text;
    bool m_arrowShown { false };
    Vector3 m_arrowPosition;
    float m_arrowAngle { 0.0f };
};
