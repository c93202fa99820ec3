#include "gui/PopupClockHold.h"

#include "core/app/Application.h"

PopupClockHold::PopupClockHold()
{
    if (!Enabled)
        return;
    Application::Instance()->GetGameTimer()->AddHold();
    m_stopped = true;
}

PopupClockHold::~PopupClockHold()
{
    // A popup that held the clock releases its hold, even when the switch was cleared meanwhile.
    if (!m_stopped || Singleton<Application>::IsDestroyed())
        return;
    // At exit the application may already have let its clock go.
    if (IntrusivePtr<Timer> timer = Application::Instance()->GetGameTimer())
        timer->RemoveHold();
}
