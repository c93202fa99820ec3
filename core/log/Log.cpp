/*
 * Collects text in m_pending until EndLine sends it, with the current level, depth and innermost
 * section, to the targets in the order they were added. The section stack starts with "Main" and
 * never becomes empty, so m_sections.back() can be used without a check. LogSection pushes and
 * pops entries and changes the depth, so sections on one log must end in reverse order.
 */
#include "core/log/Log.h"

#include "core/log/Error.h"

Log::Log()
{
    m_sections.push_back({ "Main", "", false });
}

Log& Log::SetLevel(LogLevel level)
{
    m_level = level.value;
    return *this;
}

Log& Log::AddTarget(const IntrusivePtr<LogTarget>& target)
{
    if (target)
        m_targets.push_back(target);
    return *this;
}

Log& Log::operator<<(const char* text)
{
    if (text)
        m_pending += text;
    return *this;
}

Log& Log::operator<<(const std::string& text)
{
    m_pending += text;
    return *this;
}

Log& Log::operator<<(int32_t value)
{
    m_pending += std::to_string(value);
    return *this;
}

Log& Log::operator<<(uint32_t value)
{
    m_pending += std::to_string(value);
    return *this;
}

Log& Log::operator<<(int64_t value)
{
    m_pending += std::to_string(value);
    return *this;
}

Log& Log::operator<<(uint64_t value)
{
    m_pending += std::to_string(value);
    return *this;
}

Log& Log::operator<<(const Error& error)
{
    // A half-built line is ended first, so the error gets a line of its own at its own level.
    if (!m_pending.empty())
        EndLine();
    const Section& section = m_sections.back();
    std::string text = "{";
    text += error.Describe();
    text += '}';
    Dispatch(error.GetLevel().value, m_depth, section.name, section.channel, text);
    return *this;
}

Log& Log::EndLine()
{
    // Copies: a target may log again while this line is being written.
    Section section = m_sections.back();
    // Emptied before the dispatch, so text logged by a target does not join this line.
    std::string text = std::move(m_pending);
    m_pending.clear();
    Dispatch(m_level, m_depth, section.name, section.channel, text);
    return *this;
}

void Log::WriteLine(int32_t level, const std::string& text)
{
    Section section = m_sections.back();
    Dispatch(level, m_depth, section.name, section.channel, text);
}

void Log::Dispatch(int32_t level, int32_t depth, const std::string& section, const std::string& channel, const std::string& text)
{
    Section& innermost = m_sections.back();
    if (!innermost.headerWritten) {
        // Set before the nested call, which would otherwise come back here without end. The header
        // waits for the section's first line, so a section without lines leaves none.
        innermost.headerWritten = true;
        Dispatch(kLogLevelSectionHeader, depth, innermost.name, innermost.channel, "");
    }
    for (size_t i = 0; i < m_targets.size(); ++i) {
        // The index and the counted copy stay valid if a target adds another during Write and the
        // vector reallocates.
        IntrusivePtr<LogTarget> target = m_targets[i];
        target->Write(level, depth, section, channel, text);
    }
}

LogSection::LogSection(const IntrusivePtr<Log>& log, const std::string& name, const std::string& channel, bool indent)
    : m_log(log)
    , m_indent(indent)
{
    if (!m_log)
        return;
    if (m_indent)
        ++m_log->m_depth;
    m_log->m_sections.push_back({ name, channel, false });
}

LogSection::~LogSection()
{
    if (!m_log)
        return;
    if (m_indent)
        --m_log->m_depth;
    if (m_log->m_sections.size() > 1)
        m_log->m_sections.pop_back();
}
