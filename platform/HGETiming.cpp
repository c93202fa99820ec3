/*
 * Turns the monotonic clock into seconds since the start, the last frame's length and a frame rate
 * refreshed about once a second.
 */
#include "platform/HGEState.h"

#include "platform/MonotonicClock.h"

int64_t NowMilliseconds()
{
    return platform::ReadMonotonicClock() / platform::kNanosecondsPerMillisecond;
}

void HGE::State::CountFrame(int64_t now)
{
    delta = static_cast<float>(now - lastFrame) / 1000.0f;
    lastFrame = now;
    ++framesCounted;
    int64_t elapsed = now - fpsStart;
    if (elapsed >= 1000) {
        // Dividing by the real elapsed time corrects for a late frame: 61 frames in 1016 ms give
        // 60.
        currentFps = static_cast<int>(framesCounted * 1000 / elapsed);
        framesCounted = 0;
        fpsStart = now;
    }
}

float HGE::Timer_GetTime() const
{
    return static_cast<float>(NowMilliseconds() - m_state->startTime) / 1000.0f;
}

float HGE::Timer_GetDelta() const
{
    return m_state->delta;
}

int HGE::Timer_GetFPS() const
{
    return m_state->currentFps;
}
