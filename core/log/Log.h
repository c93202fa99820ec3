#pragma once

#include "core/log/LogLevel.h"
#include "core/log/LogTarget.h"
#include "core/object/IntrusivePtr.h"

#include <cstdint>
#include <string>
#include <vector>

class Error;

// A message log: lines are assembled with stream operators and sent to every target.
class Log : public Object {
public:
    Log();

    Log& SetLevel(LogLevel level);
    Log& EndLine();
    Log& AddTarget(const IntrusivePtr<LogTarget>& target);
    void Dispatch(int32_t level, int32_t depth, const std::string& section, const std::string& channel, const std::string& text);
    // A whole line at the level in the innermost section; the line being built is left as it is.
    void WriteLine(int32_t level, const std::string& text);

    Log& operator<<(LogLevel level) { return SetLevel(level); }
    Log& operator<<(const char* text);
    Log& operator<<(const std::string& text);
    Log& operator<<(int32_t value);
    Log& operator<<(uint32_t value);
    Log& operator<<(int64_t value);
    Log& operator<<(uint64_t value);
    Log& operator<<(const Error& error);
    Log& operator<<(Log& (*manipulator)(Log&)) { return manipulator(*this); }

    int32_t GetLevel() const { return m_level; }
    int32_t GetDepth() const { return m_depth; }
    const std::string& GetPending() const { return m_pending; }
    size_t GetTargetCount() const { return m_targets.size(); }

private:
    friend class LogSection;

    struct Section {
        std::string name;
        std::string channel;
        bool headerWritten { false };
    };

    std::vector<IntrusivePtr<LogTarget>> m_targets;
    std::vector<Section> m_sections;
    std::string m_pending;
    int32_t m_level { 0 };
    int32_t m_depth { 0 };
};

// The end-of-line manipulator.
inline Log& EndLine(Log& log)
{
    return log.EndLine();
}

// Groups the lines of its scope under a named header, optionally indented.
class LogSection {
public:
    LogSection(const IntrusivePtr<Log>& log, const std::string& name, const std::string& channel, bool indent);
    ~LogSection();

    LogSection(const LogSection&) = delete;
    LogSection& operator=(const LogSection&) = delete;

private:
    IntrusivePtr<Log> m_log;
    bool m_indent { false };
};
