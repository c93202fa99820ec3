#include "core/log/GlobalLog.h"

#include "core/log/LogLine.h"

GlobalLog::GlobalLog()
    : m_log(MakeCounted<Log>())
{
}

void GlobalLog::SetLog(const IntrusivePtr<Log>& log)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!log) {
        LogLine(LogLevelWarning) << "GlobalLog: no log given, the current one stays";
        return;
    }
    m_log = log;
}
