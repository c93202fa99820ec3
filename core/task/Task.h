#pragma once

#include "core/object/BaseCounted.h"
#include "core/object/Named.h"

#include <cstdint>
#include <string>

class TaskManager;

// Named periodic work, run by the task manager.
class Task : public Object, public Named {
public:
    explicit Task(const std::string& taskName = "");
    ~Task() override = default;

    // Asked when the task is added; false refuses the addition.
    virtual bool OnAdd() { return true; }
    virtual void Execute() { }
    // Called once when the manager drops the task after it was killed.
    virtual void OnRemove() { }

    bool IsPaused() const { return m_paused; }
    bool IsAlive() const { return m_alive; }
    void Kill() { m_alive = false; }

    float GetTimeShare() const { return m_timeShare; }
    int64_t GetPeriod() const { return m_period; }
    int64_t GetLastRun() const { return m_lastRun; }

protected:
    bool m_paused { true };

private:
    friend class TaskManager;

    float m_timeShare { 0.0f };
    bool m_alive { true };
    int64_t m_lastRun { 0 };
    int64_t m_period { 0 };
    int64_t m_measuredTicks { 0 };
};
