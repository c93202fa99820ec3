/*
 * Turns readings of the monotonic clock into a pausable time in milliseconds. Execute adds the
 * ticks since the last reference while the clock runs; the switch and the holds both go through
 * ApplyState, which restarts the reference.
 */
#include "core/task/Timer.h"

#include "core/log/LogLine.h"
#include "platform/MonotonicClock.h"

Timer::Timer()
    : m_reference(platform::ReadMonotonicClock())
{
    m_paused = false;
}

bool Timer::OnAdd()
{
    m_switchedOff = false;
    return true;
}

void Timer::Execute()
{
    int64_t reading = platform::ReadMonotonicClock();
    if (IsRunning()) {
        int64_t elapsed = reading - m_reference;
        // Ticks are summed before the division so that fractions carry over: two steps of 0.6 ms
        // give 1 ms, not 0.
        m_accumulatedTicks += elapsed;
        if (elapsed != 0)
            m_time = m_accumulatedTicks / platform::kNanosecondsPerMillisecond;
    }
    m_reference = reading;
}

void Timer::SetRunning(bool running)
{
    m_switchedOff = !running;
    ApplyState();
}

void Timer::AddHold()
{
    ++m_holds;
    ApplyState();
}

void Timer::RemoveHold()
{
    if (m_holds == 0) {
        LogLine(LogLevelWarning) << "Timer " << name << ": hold removed without one";
        return;
    }
    --m_holds;
    ApplyState();
}

void Timer::ApplyState()
{
    m_reference = platform::ReadMonotonicClock();
    m_paused = !IsRunning();
}
