#pragma once

#include "core/log/GlobalLog.h"

#include <mutex>
#include <source_location>

// One line on the main log: holds the global lock while the line is built and ends it on destruction.
// A warning or an error is its place's: past a few a second from one place, lines are held back and counted.
class LogLine {
public:
    explicit LogLine(LogLevel level, const std::source_location& place = std::source_location::current());
    ~LogLine();

    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    template<class T>
    LogLine& operator<<(const T& value)
    {
        if (m_written)
            *m_log << value;
        return *this;
    }

    Log& GetLog() { return *m_log; }
    // False for a line held back as one repeat too many.
    bool IsWritten() const { return m_written; }

private:
    std::unique_lock<std::recursive_mutex> m_lock;
    IntrusivePtr<Log> m_log;
    std::source_location m_place;
    LogLevel m_level;
    bool m_written { true };
};

// A section of the main log named after a place in the source: file, line and function.
std::string SourceSectionName(const std::source_location& location);
