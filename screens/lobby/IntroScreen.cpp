/*
 * Plays the intro pictures one after another and then opens the main menu. SwitchToIntroScreen
 * pushes a transition whose LoadScreenAction pushes the IntroScreen; that screen's ProcessInput
 * later calls SwitchToIntroScreen with the next index. The chain ends at the first index without a
 * layout path, where introFinished is set.
 */
#include "screens/lobby/IntroScreen.h"

#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "gui/GUIComponent.h"
#include "gui/ScreenManager.h"
#include "gui/TransitionScreen.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "media/input/Keyboard.h"
#include "media/input/Mouse.h"
#include "screens/lobby/MainMenuScreen.h"

#include <array>
#include <memory>

namespace {

constexpr int KEY_SPACE = 59;
constexpr std::array<int, 3> kSkipKeys = { KEY_RETURN, KEY_ESCAPE, KEY_SPACE };

}

std::string IntroLayoutPath(int32_t index)
{
    std::string rootName;
    IntrusivePtr<XMLElement> intro = ReadLayoutDocument(kIntroListPath, rootName);
    if (!intro || rootName != "intro") {
        LogLine(LogLevelWarning) << "Intro screens not specified";
        return std::string();
    }
    // Counts only the screen elements, so other elements in between do not shift the index.
    int32_t position = 0;
    for (const XMLElement::Child& child : intro->children) {
        if (child.first != "screen")
            continue;
        if (position == index)
            return child.second->text;
        ++position;
    }
    return std::string();
}

void SwitchToIntroScreen(int32_t index)
{
    // A missing list, an index past the end and an entry with empty text all end the intro here.
    if (IntroLayoutPath(index).empty()) {
        introFinished = true;
        SwitchToMainMenuScreen();
        return;
    }
    auto transition = MakeCounted<TransitionScreen>(true);
    transition->SetAction(std::make_unique<LoadScreenAction>(index));
    ScreenManager::Instance()->Push(transition, 0, true);
}

void LoadScreenAction::Execute()
{
    ScreenManager::Instance()->Push(MakeCounted<IntroScreen>(m_index), 0, true);
}

IntroScreen::IntroScreen(int32_t index)
    : m_shownSince(CoreNow())
    , m_index(index)
{
    LogLine(LogLevelInfo) << "Intro screen N " << index + 1 << " created";
    Load(IntroLayoutPath(index));
}

IntroScreen::~IntroScreen()
{
    LogLine(LogLevelInfo) << "IntroScreen destroyed.";
}

// Looks at what is held down now, not at new presses, so a key held since before the picture
// appeared also counts.
bool IntroScreen::IsSkipRequested() const
{
    InputManager* input = InputManager::Instance();
    IntrusivePtr<Mouse> mouse = input->GetMouse();
    if (mouse && (mouse->IsLeftDown() || mouse->IsRightDown()))
        return true;
    IntrusivePtr<Keyboard> keyboard = input->GetKeyboard();
    if (!keyboard)
        return false;
    for (int key : kSkipKeys) {
        if (keyboard->IsKeyDown(key))
            return true;
    }
    return false;
}

void IntroScreen::ProcessInput()
{
    if (introFinished || m_advanced)
        return;
    int64_t shown = CoreNow() - m_shownSince;
    // Both limits are exclusive: a click at 1000 ms does nothing, at 1001 ms it skips, and past
    // 3500 ms no input is needed.
    bool advance = shown > kShownMs || (shown > kSkipAfterMs && IsSkipRequested());
    if (!advance)
        return;
    // Without this mark, further calls while the transition runs would push another transition
    // each time.
    m_advanced = true;
    SwitchToIntroScreen(m_index + 1);
}
