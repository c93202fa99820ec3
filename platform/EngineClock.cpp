/*
 * Gives whole milliseconds of the monotonic clock and sleeps for such a span.
 */
#include "platform/EngineClock.h"

#include <cerrno>
#include <ctime>

namespace platform {

int64_t EngineClockMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void EngineSleepMilliseconds(int64_t milliseconds)
{
    if (milliseconds <= 0)
        return;
    timespec wait { static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000 };
    // An interrupted nanosleep leaves the remainder in wait, so the loop sleeps only the rest.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) { }
}

}
