/*
 * Runs a list of tasks cooperatively. Each Update advances the shared clock, gives the list
 * entries their turn through RunEntry, then erases the slots emptied on the way. Removal takes two
 * steps: RemoveTask and KillAll only mark tasks as dead, and a later turn or DropAll calls
 * OnRemove.
 */
#include "core/task/TaskManager.h"

#include "core/log/LogLine.h"
#include "platform/MonotonicClock.h"

#include <algorithm>
#include <cstdio>

TaskManager::TaskManager()
    : m_clock(MakeCounted<Timer>())
{
    m_clock->name = "*SystemTimer";
}

bool TaskManager::AddTask(const IntrusivePtr<Task>& task, int64_t periodMs)
{
    if (!task)
        return false;
    if (task->name.empty())
        LogLine(LogLevelWarning) << "Unnamed task added";
    if (!task->OnAdd())
        return false;
    task->m_paused = false;
    task->m_alive = true;
    task->m_period = periodMs;
    // The first run comes a full period after the addition; with a period of 0 the task is due at
    // its next turn.
    task->m_lastRun = m_clock->GetTime();
    m_tasks.push_back(task);
    return true;
}

bool TaskManager::RemoveTask(const IntrusivePtr<Task>& task)
{
    if (m_tasks.empty())
        return false;
    auto found = std::find(m_tasks.begin(), m_tasks.end(), task);
    // A null argument could match a slot emptied earlier in the same pass, so it is refused on its
    // own.
    if (!task || found == m_tasks.end()) {
        LogLine(LogLevelWarning) << "Cannot remove task: task not found";
        return false;
    }
    task->Kill();
    return true;
}

void TaskManager::KillAll()
{
    for (const IntrusivePtr<Task>& task : m_tasks) {
        if (task)
            task->Kill();
    }
    m_clearAll = true;
}

bool TaskManager::Update()
{
    m_clock->Execute();
    // The counter runs from 0 to 100 and starts over: one pass publishes the shares, the next 100
    // measure.
    if (m_passCounter > kProfilingPeriod)
        m_passCounter = 0;
    bool profilingPass = m_passCounter == 0;

    // Indexes, not iterators: tasks may add tasks while they run, and those are reached in this pass.
    for (size_t index = 0; index < m_tasks.size(); ++index)
        RunEntry(index, profilingPass);

    // Cleared only after the loop, because the tasks divide by this total during the profiling
    // pass.
    if (profilingPass)
        m_measuredTotal = 0;
    ++m_passCounter;

    if (m_clearAll)
        DropAll();
    else
        std::erase(m_tasks, nullptr);

    platform::SleepMilliseconds(1);
    return !m_tasks.empty();
}

void TaskManager::RunEntry(size_t index, bool profilingPass)
{
    // The local reference keeps the task alive even when the list grows or drops it meanwhile.
    IntrusivePtr<Task> task = m_tasks[index];
    if (!task)
        return;
    if (!task->IsAlive()) {
        // The slot is emptied, not erased, so the indexes of the loop in Update stay valid.
        m_tasks[index] = nullptr;
        task->OnRemove();
        return;
    }
    int64_t start = platform::ReadMonotonicClock();
    if (m_clock->GetTime() - task->m_lastRun >= task->m_period) {
        if (!task->IsPaused())
            task->Execute();
        // The clock advances again so that the period counts from the end of the run: a 100 ms
        // task that starts at 1000 and takes 30 ms is due at 1130.
        m_clock->Execute();
        task->m_lastRun = m_clock->GetTime();
    }
    int64_t measured = platform::ReadMonotonicClock() - start;
    if (!profilingPass) {
        task->m_measuredTicks += measured;
        m_measuredTotal += measured;
        return;
    }
    if (m_measuredTotal != 0)
        task->m_timeShare = static_cast<float>(static_cast<double>(task->m_measuredTicks) / static_cast<double>(m_measuredTotal));
    task->m_measuredTicks = 0;
}

// A kill of everything from inside a pass leaves the tasks already passed undropped;
// they get their removal call here, so that every task hears of its removal once.
void TaskManager::DropAll()
{
    std::vector<IntrusivePtr<Task>> left;
    // The list is detached first, so a task added from OnRemove lands in the new list and does not
    // disturb this loop.
    left.swap(m_tasks);
    m_clearAll = false;
    for (const IntrusivePtr<Task>& task : left) {
        if (!task)
            continue;
        task->Kill();
        task->OnRemove();
    }
}

std::string TaskManager::GetStatistics() const
{
    std::string text;
    for (const IntrusivePtr<Task>& task : m_tasks) {
        if (!task)
            continue;
        char line[64];
        std::snprintf(line, sizeof line, " [%d], %.01f%%\n", static_cast<int32_t>(task->m_period), task->m_timeShare * 100.0);
        text += task->name + line;
    }
    return text;
}
