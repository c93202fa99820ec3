/*
 * Exercises the core application object through its starting values, its shutdown and its active
 * state. Each test sets up a ManualClock before asking for the Application, moves it by hand where
 * time matters and runs task manager passes, so timer readings come out as exact milliseconds. A
 * shutdown is judged by the exit code, the game timer's life and what the next pass returns. The
 * hooks are plain functions that report through file-level counters.
 */
#include "core/app/Application.h"
#include "core/log/LogLevel.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

namespace {

// The counters run on for the life of the process and the tests compare them with totals, so
// another test that fires one of these hooks would shift the expected numbers.
int s_exitHookCalls = 0;
bool s_exitHookAnswer = true;
int s_activated = 0;
int s_deactivated = 0;

bool ExitHook()
{
    ++s_exitHookCalls;
    return s_exitHookAnswer;
}

void OnActivated()
{
    ++s_activated;
}

void OnDeactivated()
{
    ++s_deactivated;
}

TEST(Application, NewCoreHasItsDefaultsAndARunningGameClock)
{
    ManualClock clock;
    Application* application = Application::Instance();
    EXPECT_EQ(application->GetTitle(), "Fennig Application");
    EXPECT_EQ(application->GetExitCode(), 0);
    EXPECT_EQ(application->GetCrashReportMode(), 0);
    EXPECT_TRUE(application->IsActive());
    EXPECT_EQ(application->GetLastActivityChange(), 0);
    EXPECT_EQ(application->GetStoragePath(), "");
    EXPECT_EQ(application->GetTimer()->name, "*SystemTimer");
    EXPECT_EQ(application->GetGameTimer()->name, "*GameTimer");
    EXPECT_TRUE(application->GetGameTimer()->IsRunning());
    // The statistics list the game timer alone, although the system timer exists too.
    EXPECT_EQ(application->GetTaskManager()->GetStatistics(), "*GameTimer [0], 0.0%\n");

    clock.AdvanceMilliseconds(30);
    EXPECT_TRUE(application->GetTaskManager()->Update());
    EXPECT_EQ(application->GetTimer()->GetTime(), 30);
    EXPECT_EQ(application->GetGameTimer()->GetTime(), 30);
}

TEST(Application, ShutdownKillsEveryTaskAndEndsTheNextPass)
{
    ManualClock clock;
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    Application* application = Application::Instance();
    application->GetTaskManager()->AddTask(MakeCounted<Task>("Screen"), 0);
    application->Shutdown(0);
    EXPECT_EQ(application->GetExitCode(), 0);
    EXPECT_FALSE(application->GetGameTimer()->IsAlive());
    EXPECT_TRUE(capture->ContainsAtLevel("* Core shutdown", LogLevelInfo.value));
    EXPECT_FALSE(application->GetTaskManager()->Update());
}

TEST(Application, ExitHookCanRefuseTheShutdown)
{
    ManualClock clock;
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    Application* application = Application::Instance();
    application->SetExitHook(&ExitHook);
    // A refusal must leave no trace: the exit code stays 0 instead of 7, nothing is logged and the
    // next pass still returns true.
    s_exitHookAnswer = false;
    application->Shutdown(7);
    EXPECT_EQ(s_exitHookCalls, 1);
    EXPECT_EQ(application->GetExitCode(), 0);
    EXPECT_TRUE(application->GetGameTimer()->IsAlive());
    EXPECT_TRUE(capture->GetEntries().empty());
    EXPECT_TRUE(application->GetTaskManager()->Update());

    // The refusal is not remembered: the hook is asked a second time, and now the code 7 is taken.
    s_exitHookAnswer = true;
    application->Shutdown(7);
    EXPECT_EQ(s_exitHookCalls, 2);
    EXPECT_EQ(application->GetExitCode(), 7);
    EXPECT_FALSE(application->GetTaskManager()->Update());
}

TEST(Application, ActivationHooksRunOnlyOnAChange)
{
    ManualClock clock;
    Application* application = Application::Instance();
    application->SetActivatedHook(&OnActivated);
    application->SetDeactivatedHook(&OnDeactivated);

    clock.AdvanceMilliseconds(40);
    application->GetTaskManager()->Update();
    application->SetActive(false);
    EXPECT_FALSE(application->IsActive());
    EXPECT_EQ(application->GetLastActivityChange(), 40);

    // At 80 ms the repeated SetActive(false) changes nothing, so the stamp stays 40; the later
    // switch to true is stamped 80.
    clock.AdvanceMilliseconds(40);
    application->GetTaskManager()->Update();
    application->SetActive(false);
    EXPECT_EQ(s_deactivated, 1);
    EXPECT_EQ(application->GetLastActivityChange(), 40);

    application->SetActive(true);
    application->SetActive(true);
    EXPECT_EQ(s_activated, 1);
    EXPECT_EQ(application->GetLastActivityChange(), 80);
}

}
