/*
 * Sets up the core's task manager and game clock, tracks window activity and ends the program by
 * killing its tasks.
 */
#include "core/app/Application.h"

#include "core/log/GlobalLog.h"
#include "core/log/LogLine.h"

Application::Application()
    : m_title(kDefaultTitle)
    , m_taskManager(MakeCounted<TaskManager>())
    , m_gameTimer(MakeCounted<Timer>())
{
    m_gameTimer->SetRunning(false);
    m_gameTimer->name = "*GameTimer";
    m_taskManager->AddTask(m_gameTimer, 0);
}

IntrusivePtr<Log> Application::GetLog() const
{
    return GlobalLog::Instance()->GetLog();
}

void Application::SetActive(bool active)
{
    if (active == m_active)
        return;
    // The flag and time are updated before the hook runs, so it sees the new state.
    m_active = active;
    m_lastActivityChange = GetTimer()->GetTime();
    ActivationHook hook = active ? m_activatedHook : m_deactivatedHook;
    if (hook)
        hook();
}

void Application::Shutdown(int32_t code)
{
    // A refusal leaves the exit code and the tasks untouched.
    if (m_exitHook && !m_exitHook())
        return;
    m_exitCode = code;
    m_taskManager->KillAll();
    LogLine(LogLevelInfo) << "* Core shutdown";
}
