/*
 * Runs a screen's turn as a task: it reports a change of top status, then decides whether the
 * screen gets input. Execute compares the manager's answer with the one from its previous run, so
 * each hook fires once per change.
 */
#include "gui/Screen.h"

#include "core/app/Application.h"
#include "gui/ScreenManager.h"

Screen::Screen()
    : m_serial(s_nextSerial++)
{
    ++s_liveCount;
}

Screen::~Screen()
{
    --s_liveCount;
}

void Screen::Execute()
{
    ScreenManager* screens = ScreenManager::Instance();
    bool isTop = screens->IsTopForInput(this);
    if (m_wasTop && !isTop)
        OnLostTop();
    else if (!m_wasTop && isTop)
        OnBecameTop();
    m_wasTop = isTop;

    // An inactive application withholds only the input; the top changes above are still reported.
    if (!Application::Instance()->IsActive())
        return;
    IntrusivePtr<Screen> popup = screens->FindTopmostByMode(kInputPopup);
    // The topmost popup gets input even when it is not the top screen, and while it is open it
    // silences the kInputAlways screens.
    bool always = m_inputMode == kInputAlways && !popup;
    if (isTop || popup == this || always)
        ProcessInput();
}

void Screen::Close()
{
    ScreenManager::Instance()->Remove(IntrusivePtr<Screen>(this));
}
