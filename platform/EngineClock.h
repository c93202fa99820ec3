#pragma once

#include <cstdint>

namespace platform {

// The engine's frame timing: milliseconds of the monotonic clock, and a sleep.
int64_t EngineClockMilliseconds();
void EngineSleepMilliseconds(int64_t milliseconds);

}
