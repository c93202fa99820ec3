#include "core/task/Timer.h"

#include "platform/MonotonicClock.h"

Timer::Timer()
    : m_reference(platform::ReadMonotonicClock())
{
    m_paused = false;
}

void Timer::Execute()
{
    int64_t reading = platform::ReadMonotonicClock();
    if (!m_paused) {
        int64_t elapsed = reading - m_reference;
        m_accumulatedTicks += elapsed;
        if (elapsed != 0)
            m_time = m_accumulatedTicks / platform::kNanosecondsPerMillisecond;
    }
    m_reference = reading;
}

void Timer::SetRunning(bool running)
{
    m_reference = platform::ReadMonotonicClock();
    m_paused = !running;
}
