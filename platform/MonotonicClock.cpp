/*
 * Reads the time and sleeps, either through the system or through a replacement source that takes
 * over both, so that time and waits stay in step.
 */
#include "platform/MonotonicClock.h"

#include <cerrno>
#include <ctime>

namespace platform {

namespace {

// Not owned: the source must live until another one or null is set.
ClockSource* s_source { nullptr };

int64_t ReadSystemClock()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void SleepSystem(int64_t milliseconds)
{
    if (milliseconds <= 0)
        return;
    // 2500 ms become 2 s and 500000000 ns.
    timespec wait { static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * kNanosecondsPerMillisecond };
    // nanosleep stores the time left in wait, so a signal doesn't lengthen the sleep.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) { }
}

}

int64_t ReadMonotonicClock()
{
    return s_source ? s_source->ReadNanoseconds() : ReadSystemClock();
}

void SleepMilliseconds(int64_t milliseconds)
{
    if (s_source)
        s_source->Sleep(milliseconds);
    else
        SleepSystem(milliseconds);
}

void SetClockSource(ClockSource* source)
{
    s_source = source;
}

}
