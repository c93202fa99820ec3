#pragma once

#include "core/log/Log.h"
#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "core/task/TaskManager.h"
#include "core/task/Timer.h"

#include <cstdint>
#include <string>

// The application core: the task manager, both clocks, the window title, the storage folder,
// the exit code, the crash report mode and the hooks of the main loop, the crash handler and shut-down.
class Application {
public:
    using FrameHook = bool (*)();
    using DrawHook = void (*)();
    using CrashHook = int32_t (*)();
    using ExitHook = bool (*)();
    using ActivationHook = void (*)();

    static constexpr const char* kDefaultTitle = "Fennig Application";

    Application();
    virtual ~Application() = default;

    static Application* Instance() { return Singleton<Application>::Instance(); }

    IntrusivePtr<TaskManager> GetTaskManager() const { return m_taskManager; }
    // "Now" for the whole program.
    IntrusivePtr<Timer> GetTimer() const { return m_taskManager->GetTimer(); }
    // Stops while the game is paused or the window has lost the focus.
    IntrusivePtr<Timer> GetGameTimer() const { return m_gameTimer; }
    IntrusivePtr<Log> GetLog() const;

    const std::string& GetTitle() const { return m_title; }
    void SetTitle(const std::string& title) { m_title = title; }

    // Ends with a separator, or is empty for the working folder.
    std::string GetStoragePath() const { return m_storagePath; }
    void SetStoragePath(const std::string& path) { m_storagePath = path; }

    int32_t GetExitCode() const { return m_exitCode; }
    int32_t GetCrashReportMode() const { return m_crashReportMode; }
    // -1 removes the crash handler; 1 installs it with the question box after a crash, any other value without.
    void SetCrashReportMode(int32_t mode);

    FrameHook GetFrameHook() const { return m_frameHook; }
    void SetFrameHook(FrameHook hook) { m_frameHook = hook; }
    DrawHook GetDrawHook() const { return m_drawHook; }
    void SetDrawHook(DrawHook hook) { m_drawHook = hook; }
    // Runs inside the crash signal handler: it may only call what is async-signal-safe.
    CrashHook GetCrashHook() const { return m_crashHook; }
    void SetCrashHook(CrashHook hook) { m_crashHook = hook; }
    ExitHook GetExitHook() const { return m_exitHook; }
    void SetExitHook(ExitHook hook) { m_exitHook = hook; }
    void SetActivatedHook(ActivationHook hook) { m_activatedHook = hook; }
    void SetDeactivatedHook(ActivationHook hook) { m_deactivatedHook = hook; }

    bool IsActive() const { return m_active; }
    void SetActive(bool active);
    // System clock time of the last change of the active flag.
    int64_t GetLastActivityChange() const { return m_lastActivityChange; }

    // Unless the exit hook refuses: kills every task, so the next pass of the main loop ends it.
    void Shutdown(int32_t code);
    // A termination signal asked the program to end: an exit hook that would keep it running gives way.
    bool IsTerminating() const { return m_terminating; }
    void SetTerminating() { m_terminating = true; }

private:
    FrameHook m_frameHook { nullptr };
    DrawHook m_drawHook { nullptr };
    CrashHook m_crashHook { nullptr };
    ExitHook m_exitHook { nullptr };
    ActivationHook m_activatedHook { nullptr };
    ActivationHook m_deactivatedHook { nullptr };
    std::string m_title;
    std::string m_storagePath;
    int64_t m_lastActivityChange { 0 };
    int32_t m_exitCode { 0 };
    int32_t m_crashReportMode { 0 };
    IntrusivePtr<TaskManager> m_taskManager;
    IntrusivePtr<Timer> m_gameTimer;
    bool m_active { true };
    bool m_terminating { false };
};

// The program's "now" in milliseconds.
inline int64_t CoreNow()
{
    return Application::Instance()->GetTimer()->GetTime();
}

// The game clock's "now" in milliseconds.
inline int64_t GameNow()
{
    return Application::Instance()->GetGameTimer()->GetTime();
}
