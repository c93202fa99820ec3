/*
 * Keeps each log call both as its separate parts and as the line FormatLine makes of them.
 * Contains and AllText work on the formatted line, while ContainsAtLevel and TextsFromLevel look
 * at the bare text and filter by level.
 */
#include "support/LogCapture.h"

#include "core/log/GlobalLog.h"

void LogCapture::Write(int32_t level, int32_t depth, const std::string& section, const std::string& channel, const std::string& text)
{
    m_entries.push_back({ level, depth, section, channel, text, FormatLine(level, depth, section, channel, text) });
}

IntrusivePtr<LogCapture> LogCapture::AttachToMainLog(Repeats repeats)
{
    IntrusivePtr<LogCapture> capture = MakeCounted<LogCapture>();
    // Set on both paths, so a later attach with the default turns off the holding that an earlier
    // one asked for.
    GlobalLog::Instance()->SetHoldingRepeats(repeats == Repeats::Held);
    GlobalLog::Instance()->GetLog()->AddTarget(capture);
    return capture;
}

bool LogCapture::Contains(const std::string& text) const
{
    for (const Entry& entry : m_entries) {
        if (entry.line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

bool LogCapture::ContainsAtLevel(const std::string& text, int32_t level) const
{
    for (const Entry& entry : m_entries) {
        if (entry.level == level && entry.text.find(text) != std::string::npos)
            return true;
    }
    return false;
}

std::string LogCapture::TextsFromLevel(int32_t level) const
{
    std::string lines;
    for (const Entry& entry : m_entries) {
        // The bare text gets its line break here; AllText joins the formatted lines without adding
        // one.
        if (entry.level >= level)
            lines += entry.text + "\n";
    }
    return lines;
}

std::string LogCapture::AllText() const
{
    std::string all;
    for (const Entry& entry : m_entries)
        all += entry.line;
    return all;
}
