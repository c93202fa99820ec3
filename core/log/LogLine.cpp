/*
 * Ties one log line to an object's lifetime: the constructor asks whether it may be written, the
 * destructor sends it.
 */
#include "core/log/LogLine.h"

// The lock is the first member, so it is held before the log is read and AllowLine runs.
LogLine::LogLine(LogLevel level, const std::source_location& place)
    : m_lock(GlobalLog::Instance()->GetLock())
    , m_log(GlobalLog::Instance()->GetLog())
    , m_place(place)
    , m_level(level)
    , m_written(GlobalLog::Instance()->AllowLine(level, place))
{
    if (m_written)
        *m_log << level;
}

LogLine::~LogLine()
{
    if (!m_written)
        return;
    // Must come before EndLine, which empties the pending text.
    if (m_level.value == LogLevelWarning.value || m_level.value == LogLevelError.value)
        GlobalLog::Instance()->NoteWritten(m_place, m_log->GetPending());
    m_log->EndLine();
}

std::string SourceSectionName(const std::source_location& location)
{
    return std::string(location.file_name()) + "(" + std::to_string(location.line()) + "): " + location.function_name();
}
