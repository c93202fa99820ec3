#pragma once

#include "core/log/GlobalLog.h"

#include <mutex>
#include <source_location>

// One line on the main log: holds the global lock while the line is built and ends it on destruction.
class LogLine {
public:
    explicit LogLine(LogLevel level);
    ~LogLine();

    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    template<class T>
    LogLine& operator<<(const T& value)
    {
        *m_log << value;
        return *this;
    }

    Log& GetLog() { return *m_log; }

private:
    std::unique_lock<std::recursive_mutex> m_lock;
    IntrusivePtr<Log> m_log;
};

// A section of the main log named after a place in the source: file, line and function.
std::string SourceSectionName(const std::source_location& location);
