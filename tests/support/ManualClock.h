#pragma once

#include "platform/MonotonicClock.h"

#include <cstdint>

// Replaces the program's monotonic clock while it lives. Time moves only when the test says so;
// sleeps are counted and, on request, also move the time.
class ManualClock : public platform::ClockSource {
public:
    ManualClock();
    ~ManualClock() override;

    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    int64_t ReadNanoseconds() override { return m_now; }
    void Sleep(int64_t milliseconds) override;

    void AdvanceMilliseconds(int64_t milliseconds) { m_now += milliseconds * platform::kNanosecondsPerMillisecond; }
    void AdvanceNanoseconds(int64_t nanoseconds) { m_now += nanoseconds; }

    void SetSleepAdvancesTime(bool advances) { m_sleepAdvances = advances; }
    int64_t GetSleptMilliseconds() const { return m_slept; }
    int64_t GetSleepCount() const { return m_sleeps; }

private:
    int64_t m_now { 0 };
    int64_t m_slept { 0 };
    int64_t m_sleeps { 0 };
    bool m_sleepAdvances { false };
};
