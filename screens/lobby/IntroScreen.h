#pragma once

#include "gui/Action.h"
#include "gui/GUIScreen.h"

#include <cstdint>
#include <string>

inline constexpr const char* kIntroListPath = "/intro.xml";

// Set once the intro has handed over to the main menu.
inline bool introFinished = false;

// The layout of intro picture index, from the intro list; empty past its end or without a list.
std::string IntroLayoutPath(int32_t index);
// Fades to intro picture index, or to the main menu when there is none.
void SwitchToIntroScreen(int32_t index);

// One intro picture: it stays a while, or until a click or a key once the first second has passed.
class IntroScreen : public GUIScreen {
public:
    static constexpr int64_t kShownMs = 3500;
    static constexpr int64_t kSkipAfterMs = 1000;

    explicit IntroScreen(int32_t index);
    ~IntroScreen() override;

    void ProcessInput() override;

    int32_t GetIndex() const { return m_index; }

private:
    bool IsSkipRequested() const;

    int64_t m_shownSince { 0 };
    int32_t m_index { 0 };
    bool m_advanced { false };
};

class LoadScreenAction : public Action {
public:
    explicit LoadScreenAction(int32_t index)
        : m_index(index)
    {
    }

    void Execute() override;

private:
    int32_t m_index { 0 };
};
