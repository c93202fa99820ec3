#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/task/Task.h"
#include "core/task/Timer.h"

#include <cstdint>
#include <string>
#include <vector>

// The one list of tasks, run in insertion order on every pass of the main loop.
class TaskManager : public Object {
public:
    // Passes between two recomputations of the tasks' time shares.
    static constexpr int32_t kProfilingPeriod = 100;

    TaskManager();

    bool AddTask(const IntrusivePtr<Task>& task, int64_t periodMs);
    // Kills the task; the next pass drops it.
    bool RemoveTask(const IntrusivePtr<Task>& task);
    void KillAll();
    // One pass; false once no task is left.
    bool Update();

    // The system clock: "now" for the whole program.
    IntrusivePtr<Timer> GetTimer() const { return m_clock; }
    std::string GetStatistics() const;
    size_t GetTaskCount() const { return m_tasks.size(); }

private:
    void RunEntry(size_t index, bool profilingPass);
    void DropAll();

    std::vector<IntrusivePtr<Task>> m_tasks;
    IntrusivePtr<Timer> m_clock;
    bool m_clearAll { false };
    int32_t m_passCounter { 0 };
    int64_t m_measuredTotal { 0 };
};
