#pragma once

#include "core/task/Task.h"

#include <cstdint>

// A pausable clock in milliseconds on the monotonic clock. As a task it advances once per pass.
class Timer : public Task {
public:
    Timer();

    void Execute() override;

    // Pauses or resumes; the time reached so far stays.
    void SetRunning(bool running);
    bool IsRunning() const { return !m_paused; }
    int64_t GetTime() const { return m_time; }

private:
    int64_t m_accumulatedTicks { 0 };
    int64_t m_time { 0 };
    int64_t m_reference { 0 };
};
