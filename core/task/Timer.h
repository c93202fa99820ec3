#pragma once

#include "core/task/Task.h"

#include <cstdint>

// A pausable clock in milliseconds on the monotonic clock. As a task it advances once per pass.
// Two things stop it: the plain switch of SetRunning and the counted holds. It runs only while the switch is on and
// no hold is left, so one holder's release never lets the clock go under another's.
class Timer : public Task {
public:
    Timer();

    // Adding the clock to the task manager starts it: the switch goes on.
    bool OnAdd() override;
    void Execute() override;

    // The plain switch; the time reached so far stays. It lifts no hold.
    void SetRunning(bool running);
    // One more hold: the clock stands still until every hold is released.
    void AddHold();
    // Drops one hold; a release without a hold is logged and changes nothing.
    void RemoveHold();
    int32_t GetHoldCount() const { return m_holds; }
    bool IsRunning() const { return !m_switchedOff && m_holds == 0; }
    int64_t GetTime() const { return m_time; }

private:
    // The reference moves to now, so no time counts across a change.
    void ApplyState();

    int64_t m_accumulatedTicks { 0 };
    int64_t m_time { 0 };
    int64_t m_reference { 0 };
    bool m_switchedOff { false };
    int32_t m_holds { 0 };
};
