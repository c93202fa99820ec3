#include "core/log/LogLine.h"

LogLine::LogLine(LogLevel level)
    : m_lock(GlobalLog::Instance()->GetLock())
    , m_log(GlobalLog::Instance()->GetLog())
{
    *m_log << level;
}

LogLine::~LogLine()
{
    m_log->EndLine();
}

std::string SourceSectionName(const std::source_location& location)
{
    return std::string(location.file_name()) + "(" + std::to_string(location.line()) + "): " + location.function_name();
}
