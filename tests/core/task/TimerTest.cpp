#include "core/task/Timer.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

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

    clock.AdvanceMilliseconds(700);
    timer.SetRunning(true);
    timer.Execute();
    EXPECT_EQ(timer.GetTime(), 100);
    clock.AdvanceMilliseconds(25);
    timer.Execute();
    EXPECT_EQ(timer.GetTime(), 125);
}

TEST(Timer, KeepsEveryMillisecondOverLongRuns)
{
    ManualClock clock;
    Timer timer;
    constexpr int64_t kHundredDays = 100LL * 24 * 3600 * 1000;
    clock.AdvanceMilliseconds(kHundredDays);
    timer.Execute();
    EXPECT_EQ(timer.GetTime(), kHundredDays);

    // Parts of a millisecond add up instead of being lost per reading.
    for (int step = 0; step < 1000; ++step) {
        clock.AdvanceNanoseconds(1500000);
        timer.Execute();
    }
    EXPECT_EQ(timer.GetTime(), kHundredDays + 1500);
    clock.AdvanceNanoseconds(999999);
    timer.Execute();
    EXPECT_EQ(timer.GetTime(), kHundredDays + 1500);
    clock.AdvanceNanoseconds(1);
    timer.Execute();
    EXPECT_EQ(timer.GetTime(), kHundredDays + 1501);
}

}
