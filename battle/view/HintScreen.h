#pragma once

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

private:
    std::string m_text;
};
