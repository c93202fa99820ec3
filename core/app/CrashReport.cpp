/*
 * Records a crash in files and deals with the player at the next start. SetCrashReportMode
 * prepares the paths and the clock offset, installs the handler and then reports what an earlier
 * run left. UnhandledExceptionHandler builds its text in static buffers from those prepared values
 * and writes the report and the pending file. ReportPendingCrash reads the pending file back,
 * removes it, logs the description and may call AskToSendReport. The layout of the pending file is
 * shared by the writer and the reader, so both must change together.
 */
#include "core/app/CrashReport.h"

#include "core/app/Application.h"
#include "core/app/ShellOpen.h"
#include "core/log/LogLine.h"
#include "core/app/ResourcePath.h"
#include "core/app/StorageFolder.h"
#include "core/util/FileTime.h"
#include "core/util/file/File.h"
#include "platform/FileOperations.h"
#include "platform/MessageBox.h"
#include "platform/WallClock.h"

#include <algorithm>
#include <climits>

namespace {

constexpr const char* kCrashFilePrefix = "crash-";
constexpr const char* kCrashFileSuffix = ".txt";
constexpr size_t kDescriptionSize = 512;
constexpr int32_t kPendingCrashMaxSize = 1024;

// Written beside the report by the handler: the crash report mode's digit, the report's file name, then the
// description, which starts with a line break. The next start logs it and asks the question, where no crashed
// frame holds a lock.
std::string s_pendingPath;

// Copied when the handler is installed: the handler itself must not allocate.
std::string s_storagePath;
int64_t s_localTimeOffset { 0 };

// Builds text in a buffer that the caller owns, without allocating. Text that does not fit is cut
// off, and the last byte is kept for the final zero: 32 bytes hold at most 31 characters.
class TextBuffer {
public:
    TextBuffer(char* buffer, size_t size)
        : m_buffer(buffer)
        , m_size(size)
    {
        if (m_size > 0)
            m_buffer[0] = '\0';
    }

    void Append(const char* text)
    {
        while (*text && m_length + 1 < m_size)
            m_buffer[m_length++] = *text++;
        m_buffer[m_length] = '\0';
    }

    // Writes exactly the given number of digits, filled from the right: 0x1A2B with 8 digits gives
    // "00001A2B". Higher digits are dropped, and digits must not exceed 16, the room in the local
    // array.
    void AppendHex(uint64_t value, int digits)
    {
        char text[17] = {};
        for (int i = digits - 1; i >= 0; --i, value >>= 4)
            text[i] = "0123456789ABCDEF"[value & 0xF];
        Append(text);
    }

    void AppendDecimal(int value)
    {
        // Fits the longest int, "-2147483648", which is 11 characters and the final zero.
        char text[12] = {};
        int position = 11;
        // Negating as unsigned also works for the lowest int, whose positive value does not fit an
        // int.
        unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
        // The body runs at least once, so 0 prints as "0".
        do {
            text[--position] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude > 0);
        if (value < 0)
            text[--position] = '-';
        Append(text + position);
    }

    size_t GetLength() const { return m_length; }

private:
    char* m_buffer;
    size_t m_size;
    size_t m_length { 0 };
};

// Two hex digits for each byte: 16 for an 8-byte pointer, the most that AppendHex can hold.
constexpr int kAddressDigits = static_cast<int>(sizeof(void*) * 2);

}

// Shows and opens s_storagePath, so SetCrashReportMode must have run before with a mode other than
// -1.
void AskToSendReport(const std::string& description, const std::vector<std::string>& files)
{
    // "a", "b" and "c"
    std::string names;
    for (size_t i = 0; i < files.size(); ++i) {
        if (i > 0)
            names += i + 1 == files.size() ? " and " : ", ";
        names += "\"" + files[i] + "\"";
    }
    const std::string question = "An error in the game occurred:\n" + description
        + "\nIf you would like to help us fix it, please send us the files " + names + " from the folder\n"
        + s_storagePath + "\nto our e-mail address " + kSupportEmail
        + ".\n\nDo you want to do it now? (Click \"Yes\" to open that folder.)";
    if (!platform::AskYesNo("Error", question, platform::MessageBoxIcon::Error))
        return;
    ShellOpen(s_storagePath);
    platform::ShowMessageBox("Thank you!",
        "Please send us the files " + names + "\nto our e-mail address " + kSupportEmail + ".\n\nThank you!",
        platform::MessageBoxIcon::Information);
}

void Application::SetCrashReportMode(int32_t mode)
{
    m_crashReportMode = mode;
    // Mode -1 returns before ReportPendingCrash, so a pending file stays for a start that uses
    // another mode.
    if (mode == -1) {
        platform::RemoveCrashHandler();
        return;
    }
    s_storagePath = GetStoragePath();
    s_pendingPath = s_storagePath + kPendingCrashFileName;
    int64_t now = platform::GetFileTimeNow();
    // Kept as a difference so that the handler only has to add it to the current time; a clock
    // change during the run is not followed.
    s_localTimeOffset = ToLocalFileTime(now) - now;
    // Comes after the assignments above, because a crash may call the handler at any moment from
    // here on.
    platform::InstallCrashHandler(&UnhandledExceptionHandler);
    ReportPendingCrash();
}

size_t DescribeExceptionRecord(const platform::CrashInfo& crash, char* buffer, size_t size)
{
    TextBuffer text(buffer, size);
    text.Append("\nAddress: 0x");
    text.AppendHex(crash.instruction, kAddressDigits);
    if (crash.hasFaultAddress) {
        text.Append(", parameters: 0x");
        text.AppendHex(crash.faultAddress, kAddressDigits);
        text.Append(", ");
    }
    text.Append("\nSignal: ");
    text.AppendDecimal(crash.signal);
    text.Append(" (");
    text.Append(crash.signalName);
    text.Append(")");
    return text.GetLength();
}

void UnhandledExceptionHandler(const platform::CrashInfo& crash)
{
    // Static buffers take no room on the stack that the handler runs on and need no allocation.
    static char description[kDescriptionSize];
    size_t descriptionLength = DescribeExceptionRecord(crash, description, sizeof description);

    static char name[32];
    TextBuffer nameText(name, sizeof name);
    nameText.Append(kCrashFilePrefix);
    // Keeps the low 32 bits of the local time, so names are unique only within a stretch of time
    // and need not sort by date. The name, such as "crash-0012ABCD.txt", has 18 characters.
    nameText.AppendHex(static_cast<uint32_t>(platform::GetFileTimeNow() + s_localTimeOffset), 8);
    nameText.Append(kCrashFileSuffix);
    static char path[PATH_MAX];
    TextBuffer pathText(path, sizeof path);
    pathText.Append(s_storagePath.c_str());
    pathText.Append(name);

    Application* application = Application::Instance();
    const std::string& title = application->GetTitle();
    int file = platform::CreateCrashFile(path);
    platform::WriteCrashFile(file, title.data(), title.size());
    platform::WriteCrashFile(file, "\n", 1);
    platform::WriteCrashFile(file, description, descriptionLength);
    const char backtraceHeader[] = "\nBacktrace:\n";
    platform::WriteCrashFile(file, backtraceHeader, sizeof backtraceHeader - 1);
    platform::WriteBacktrace(file);
    platform::CloseCrashFile(file);

    // The player is asked at the next start: a message box here can wait forever on a lock the crashed frame holds.
    int pending = platform::CreateCrashFile(s_pendingPath.c_str());
    // Modes other than 1 are stored as '0', which the next start logs without asking.
    const char mode = application->GetCrashReportMode() == 1 ? '1' : '0';
    platform::WriteCrashFile(pending, &mode, 1);
    // No separator is written after the name: the line break that starts the description ends it.
    platform::WriteCrashFile(pending, name, nameText.GetLength());
    platform::WriteCrashFile(pending, description, descriptionLength);
    platform::CloseCrashFile(pending);
    // The hook comes last, when both files are closed, so they are complete even if it does not
    // return.
    if (Application::CrashHook hook = application->GetCrashHook())
        hook();
}

void ReportPendingCrash()
{
    File file;
    if (!file.Open(s_pendingPath, File::kModeRead))
        return;
    // The handler writes at most 1 + 18 + 511 = 530 bytes, so one read of 1024 takes the whole
    // file.
    std::string text(static_cast<size_t>(kPendingCrashMaxSize), '\0');
    int32_t size = file.Read(text.data(), kPendingCrashMaxSize);
    file.Close();
    // Removed before the question and also when empty, so a crash is not reported again if this
    // start ends while the box is open.
    platform::RemoveFile(MakeResourcePath(s_pendingPath));
    if (size <= 0)
        return;
    text.resize(static_cast<size_t>(size));
    // Without a line break, find returns npos, and the minimum makes the rest the name and the
    // description empty. For "1crash-0012ABCD.txt\nAddress", the break is at 19 and the name is
    // the 18 characters from 1.
    const size_t descriptionStart = std::min(text.find('\n'), text.size());
    const std::string reportName = text.substr(1, descriptionStart - 1);
    const std::string description = text.substr(descriptionStart);
    LogLine(LogLevelFatal) << description;
    if (text[0] != '1')
        return;
    // The crashed run's log is the old log by now.
    std::vector<std::string> files = { kOldLogFileName };
    if (!reportName.empty())
        files.insert(files.begin(), reportName);
    AskToSendReport(description, files);
}
