#pragma once

#include <cstdint>

namespace platform {

inline constexpr int64_t kNanosecondsPerMillisecond = 1000000;

// Where every clock of the program reads its time and where its waits go.
class ClockSource {
public:
    virtual ~ClockSource() = default;

    virtual int64_t ReadNanoseconds() = 0;
    virtual void Sleep(int64_t milliseconds) = 0;
};

// Nanoseconds of the monotonic clock (an arbitrary origin).
int64_t ReadMonotonicClock();
void SleepMilliseconds(int64_t milliseconds);

// Tests put a manual clock here; nullptr returns to the system's monotonic clock.
void SetClockSource(ClockSource* source);

}
