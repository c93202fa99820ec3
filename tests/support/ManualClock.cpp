#include "support/ManualClock.h"

// Starting from the real reading keeps clocks made before the swap from seeing time run backwards.
ManualClock::ManualClock()
    : m_now(platform::ReadMonotonicClock())
{
    platform::SetClockSource(this);
}

ManualClock::~ManualClock()
{
    platform::SetClockSource(nullptr);
}

void ManualClock::Sleep(int64_t milliseconds)
{
    ++m_sleeps;
    m_slept += milliseconds;
    if (m_sleepAdvances)
        AdvanceMilliseconds(milliseconds);
}
