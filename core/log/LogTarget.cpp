/*
 * Turns log entries into time-stamped text lines and sends them to a file or to the system
 * debugger. LogTargetPlain does the formatting and passes the opening, banner and closing to Write
 * as section headers, so they take the same path as ordinary lines. The file target limits its
 * size through state shared by Write and Append; the debugger target filters by level.
 */
#include "core/log/LogTarget.h"

#include "core/log/LogLevel.h"
#include "core/object/SystemTraits.h"
#include "core/util/file/File.h"
#include "platform/Debugger.h"
#include "platform/SystemInfo.h"
#include "platform/WallClock.h"

#include <cstdio>

namespace {

constexpr const char* kFrameworkVersion = "2.0.0-solvane";
const std::string kRule(68, '-');

std::string FormatMemoryStatus(const platform::MemoryStatus& memory)
{
    // Bytes to mebibytes: 3221225472 prints as 3072.0.
    constexpr double kMiB = 1048576.0;
    char text[160];
    std::snprintf(text, sizeof text, "physical %.1f mb (available %.1f mb), virtual %.1f mb (available %.1f mb)",
        memory.totalPhysical / kMiB, memory.availablePhysical / kMiB, memory.totalVirtual / kMiB, memory.availableVirtual / kMiB);
    return text;
}

}

// The stamp is followed by two spaces for each depth level, so depth 2 gives four; a negative
// depth counts as 0. A warning on channel "net" then reads "net: Warning: text". The section name
// is used only for header entries, and info lines get no prefix.
std::string LogTargetPlain::FormatLine(int32_t level, int32_t depth, const std::string& section, const std::string& channel, const std::string& text)
{
    platform::LocalDateTime now = platform::GetLocalDateTime();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d %02d:%02d:%02d: ", now.month, now.day, now.year % 100, now.hour, now.minute, now.second);

    std::string line = stamp;
    line.append(static_cast<size_t>(depth > 0 ? depth : 0) * 2, ' ');
    if (level == kLogLevelSectionHeader) {
        line += "[ " + section + " ]";
    } else {
        if (!channel.empty())
            line += channel + ": ";
        if (level == LogLevelWarning.value)
            line += "Warning: ";
        else if (level == LogLevelError.value)
            line += "Error: ";
        else if (level == LogLevelFatal.value)
            line += "Fatal: ";
        line += text;
    }
    line += '\n';
    return line;
}

void LogTargetPlain::WriteHeader(const std::string& text)
{
    Write(kLogLevelSectionHeader, 0, text, "", "");
}

void LogTargetPlain::WriteOpening(const std::string& description)
{
    WriteHeader(kRule);
    WriteBanner();
    WriteHeader(description);
    std::string version = "Framework version: ";
    // __DATE__ is the day this source file was compiled, so a build that recompiles only other
    // files keeps the older date.
    version.append(kFrameworkVersion).append(" compiled at ").append(__DATE__);
    WriteHeader(version);
    WriteHeader(kRule);
}

void LogTargetPlain::WriteBanner()
{
    SystemTraits::Instance();
    WriteHeader("OS: " + platform::GetOsDescription());
    WriteHeader("Computer: " + platform::GetComputerName());
    WriteHeader("Language: " + platform::GetSystemLanguageName());
    WriteHeader("Processor: " + platform::GetProcessorDescription());
    WriteHeader("Memory status: " + FormatMemoryStatus(platform::GetMemoryStatus()));
}

void LogTargetPlain::WriteClosing()
{
    WriteHeader(kRule);
    WriteHeader("Log target closed");
    WriteHeader(kRule);
}

// WriteOpening is called here and not in a base constructor, because only now do calls to Write
// reach this class. Without truncate, the opening follows whatever the file already holds.
LogTargetFile::LogTargetFile(const std::string& fileName, bool truncate, int64_t sizeCap)
    : m_fileName(fileName)
    , m_sizeCap(sizeCap)
{
    if (truncate) {
        File file;
        if (file.Open(m_fileName, File::kModeCreate))
            file.Close();
    }
    WriteOpening("Log target created (Plain text file). Filename: " + m_fileName);
}

LogTargetFile::~LogTargetFile()
{
    // Lets the closing lines past the limit, into the space kept by kClosingReserve. WriteClosing
    // must run in this destructor: once it ends, Write no longer reaches this class.
    m_closing = true;
    WriteClosing();
}

void LogTargetFile::Write(int32_t level, int32_t depth, const std::string& section, const std::string& channel, const std::string& text)
{
    // A failure here is never logged: the report would come back to this target.
    if (m_writing || (m_dropping && !m_closing))
        return;
    m_writing = true;
    std::string line = FormatLine(level, depth, section, channel, text);
    // If the limit less the reserve is 800 and 790 bytes are written, a 30-byte line would make
    // 820. The notice then takes that line's place, and m_dropping stops the lines after it, so
    // the notice is tried only once.
    if (!m_closing && m_written + static_cast<int64_t>(line.size()) > m_sizeCap - kClosingReserve) {
        m_dropping = true;
        line = FormatLine(LogLevelWarning.value, 0, "", "",
            "Log file has reached its limit of " + std::to_string(m_sizeCap) + " bytes: further lines are dropped");
    }
    Append(line);
    m_writing = false;
}

void LogTargetFile::Append(const std::string& line)
{
    File file;
    // The file is opened anew for each line, so no handle is held in between; if that fails, the
    // line is lost without a report.
    if (!file.Open(m_fileName, File::kModeOpenAlways))
        return;
    file.Seek(0, BaseFile::kSeekEnd);
    if (file.Write(line.data(), static_cast<int32_t>(line.size())) > 0)
        m_written += static_cast<int64_t>(line.size());
    file.Close();
}

// The debugger is looked for before WriteOpening, since Write reads the answer. With none attached
// even the opening is dropped, because header entries have level -1, below a warning's 2.
LogTargetDebug::LogTargetDebug()
    : m_writesEverything(platform::IsDebuggerAttached())
{
    WriteOpening("Log target created (system debugger)");
}

LogTargetDebug::~LogTargetDebug()
{
    WriteClosing();
}

void LogTargetDebug::Write(int32_t level, int32_t depth, const std::string& section, const std::string& channel, const std::string& text)
{
    if (!m_writesEverything && level < LogLevelWarning.value)
        return;
    platform::WriteToDebugger(FormatLine(level, depth, section, channel, text));
}
