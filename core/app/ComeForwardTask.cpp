/*
 * Checks the shared instance lock on each Execute and raises the given window when another start
 * has left a request there.
 */
#include "core/app/ComeForwardTask.h"

#include "core/log/LogLine.h"

#include <utility>

ComeForwardTask::ComeForwardTask(std::shared_ptr<platform::InstanceLock> lock, void* window)
    : Task("ComeForwardTask")
    , m_lock(std::move(lock))
    , m_window(window)
{
}

void ComeForwardTask::Execute()
{
    if (!m_lock->TakeComeForwardRequest())
        return;
    LogLine(LogLevelInfo) << "Another start asked to bring the window forward";
    platform::BringWindowForward(m_window);
}
