/*
 * Checks how Timer turns readings of a manual clock into a time of its own that can be stopped.
 * The tests move the clock, call Execute to let the timer take the new reading, and then compare
 * GetTime. Two things stop it independently, an on/off switch and a count of holds, and IsRunning
 * reports the two combined. One test goes through TaskManager, because adding a timer there
 * changes the switch.
 */
#include "core/task/TaskManager.h"
#include "core/task/Timer.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Timer, NewTimerRunsFromZeroWithoutAName)
{
    ManualClock clock;
    Timer timer;
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_TRUE(timer.name.empty());
    EXPECT_EQ(timer.GetTime(), 0);
    clock.AdvanceMilliseconds(42);
    timer.Execute();
    EXPECT_EQ(timer.GetTime(), 42);
}

TEST(Timer, PauseHoldsTheTimeAndResumeContinuesWithoutAJump)
{
    ManualClock clock;
    Timer timer;
    clock.AdvanceMilliseconds(100);
    timer.Execute();
    timer.SetRunning(false);
    EXPECT_FALSE(timer.IsRunning());
    clock.AdvanceMilliseconds(5000);
    timer.Execute();
    EXPECT_EQ(timer.GetTime(), 100);

    // These 700 ms pass with no Execute before the timer is resumed. Resuming therefore has to
    // start from the present reading, or the next Execute would add the gap to the 100 ms already
    // counted.
    clock.AdvanceMilliseconds(700);
    timer.SetRunning(true);
    timer.Execute();
    EXPECT_EQ(timer.GetTime(), 100);
    clock.AdvanceMilliseconds(25);
    timer.Execute();
    EXPECT_EQ(timer.GetTime(), 125);
}

// Each step changes the holds or the switch, then 100 ms pass; the clock moves only with no hold and the switch on.
TEST(Timer, RunsOnlyWithoutHoldsAndWithTheSwitchOn)
{
    enum Step { kHold, kRelease, kOff, kOn };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<bool> running;
    };
    const Case cases[] = {
        { "one hold", { kHold, kRelease }, { false, true } },
        // Two hint screens: the first to go leaves the clock held by the second.
        { "two holds", { kHold, kHold, kRelease, kRelease }, { false, false, false, true } },
        // The switch lifts no hold, and a hold's release does not undo the switch.
        { "switch under a hold", { kHold, kOn, kRelease }, { false, false, true } },
        { "hold under the switch", { kOff, kHold, kRelease, kOn }, { false, false, false, true } },
        { "release without hold", { kRelease, kHold, kRelease }, { true, false, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        Timer timer;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            switch (c.steps[i]) {
            case kHold:
                timer.AddHold();
                break;
            case kRelease:
                timer.RemoveHold();
                break;
            case kOff:
                timer.SetRunning(false);
                break;
            case kOn:
                timer.SetRunning(true);
                break;
            }
            // Taken after the step, so that only the 100 ms that follow it are compared.
            const int64_t before = timer.GetTime();
            clock.AdvanceMilliseconds(100);
            timer.Execute();
            EXPECT_EQ(timer.IsRunning(), c.running[i]) << "step " << i;
            EXPECT_EQ(timer.GetTime() - before, c.running[i] ? 100 : 0) << "step " << i;
        }
        EXPECT_EQ(timer.GetHoldCount(), 0);
        // A release with no hold to match must log and leave the count at 0. Were it to fall to
        // -1, the hold that comes next in that case would bring it back to 0 and fail to stop the
        // timer.
        const bool unmatched = c.steps.front() == kRelease;
        EXPECT_EQ(capture->Contains("hold removed without one"), unmatched);
    }
}

// The task manager starts a clock it is given; a hold made before stays.
TEST(Timer, AddingTurnsTheSwitchOnButKeepsTheHolds)
{
    ManualClock clock;
    IntrusivePtr<TaskManager> manager = MakeCounted<TaskManager>();
    for (bool held : { false, true }) {
        IntrusivePtr<Timer> timer = MakeCounted<Timer>();
        timer->name = "*GameTimer";
        timer->SetRunning(false);
        if (held)
            timer->AddHold();
        manager->AddTask(timer, 0);
        clock.AdvanceMilliseconds(40);
        manager->Update();
        EXPECT_EQ(timer->IsRunning(), !held) << held;
        EXPECT_EQ(timer->GetTime(), held ? 0 : 40) << held;
        // The next round's pass drops this timer, so each round looks at one live timer.
        timer->Kill();
    }
}

TEST(Timer, KeepsEveryMillisecondOverLongRuns)
{
    ManualClock clock;
    Timer timer;
    // This is 8,640,000,000 ms, more than an unsigned 32-bit count can hold (4,294,967,295), so
    // the time has to be kept in 64 bits.
    constexpr int64_t kHundredDays = 100LL * 24 * 3600 * 1000;
    clock.AdvanceMilliseconds(kHundredDays);
    timer.Execute();
    EXPECT_EQ(timer.GetTime(), kHundredDays);

    // Parts of a millisecond add up instead of being lost per reading.
    for (int step = 0; step < 1000; ++step) {
        // A thousand steps of 1.5 ms make 1500 ms; cutting each step to whole milliseconds would
        // give 1000.
        clock.AdvanceNanoseconds(1500000);
        timer.Execute();
    }
    EXPECT_EQ(timer.GetTime(), kHundredDays + 1500);
    // One nanosecond short of a millisecond does not show yet; the single nanosecond added next
    // completes it.
    clock.AdvanceNanoseconds(999999);
    timer.Execute();
    EXPECT_EQ(timer.GetTime(), kHundredDays + 1500);
    clock.AdvanceNanoseconds(1);
    timer.Execute();
    EXPECT_EQ(timer.GetTime(), kHundredDays + 1501);
}

}
