#include "core/log/Error.h"
#include "core/log/GlobalLog.h"
#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"
#include "core/log/RepeatedMessage.h"
#include "core/util/file/BaseFile.h"
#include "platform/Debugger.h"
#include "platform/WallClock.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/TempFolder.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class LogTest : public testing::Test {
protected:
    void SetUp() override
    {
        log = MakeCounted<Log>();
        capture = MakeCounted<LogCapture>();
        log->AddTarget(capture);
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const LogCapture::Entry& entry : capture->GetEntries())
            lines.push_back(entry.line.substr(19));
        return lines;
    }

    IntrusivePtr<Log> log;
    IntrusivePtr<LogCapture> capture;
};

TEST_F(LogTest, LineCarriesDateTimeAndLevelWord)
{
    *log << LogLevelWarning << "Unnamed task added" << EndLine;
    ASSERT_EQ(capture->GetEntries().size(), 2u);
    const std::string& line = capture->GetEntries()[1].line;
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d: Warning: Unnamed task added\n)"))) << line;
    EXPECT_EQ(Lines(), (std::vector<std::string> { "[ Main ]\n", "Warning: Unnamed task added\n" }));
}

TEST_F(LogTest, DateIsMonthDayYear)
{
    // 2012-06-18 13:05:09 UTC as a file time, shown in local time.
    platform::SetFileTimeOverride(platform::kFileTimeUnixEpoch + 1340024709LL * platform::kFileTimeUnitsPerSecond);
    platform::LocalDateTime local = platform::GetLocalDateTime();
    char expected[32];
    std::snprintf(expected, sizeof expected, "%02d/%02d/12 %02d:%02d:09: x\n", local.month, local.day, local.hour, local.minute);
    *log << LogLevelInfo << "x" << EndLine;
    platform::SetFileTimeOverride(std::nullopt);
    EXPECT_EQ(capture->GetEntries().back().line, expected);
}

TEST_F(LogTest, HeaderOnlyBeforeTheFirstLineOfASection)
{
    *log << LogLevelInfo << "one" << EndLine << "two" << EndLine;
    {
        LogSection unused(log, "Quiet", "", true);
    }
    {
        LogSection section(log, "Loader", "", true);
        *log << LogLevelError << "broken " << int32_t(-5) << " " << uint32_t(7) << " " << int64_t(1) << EndLine;
    }
    *log << LogLevelInfo << "after" << EndLine;
    EXPECT_EQ(Lines(), (std::vector<std::string> {
                           "[ Main ]\n", "one\n", "two\n", "  [ Loader ]\n", "  Error: broken -5 7 1\n", "after\n" }));
}

TEST_F(LogTest, ChannelOfInnermostSectionPrefixesTheText)
{
    LogSection section(log, "Connection", "Net", false);
    *log << LogLevelWarning << "x" << EndLine;
    EXPECT_EQ(Lines(), (std::vector<std::string> { "[ Connection ]\n", "Net: Warning: x\n" }));
}

TEST_F(LogTest, ErrorObjectWritesItsOwnLineAtItsLevel)
{
    *log << LogLevelWarning << "opening" << SystemError(ENOENT) << EndLine;
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "Warning: opening\n");
    EXPECT_EQ(lines[2], "Error: {System reports: No such file or directory}\n");
    EXPECT_EQ(lines[3], "Warning: \n");
}

TEST(LogFile, OpensAppendsAndClosesWithOpeningAndClosingBlocks)
{
    TempFolder folder;
    std::string path = folder / "log.txt";
    folder.WriteFile("log.txt", "old content\n");
    {
        IntrusivePtr<Log> log = MakeCounted<Log>();
        log->AddTarget(MakeCounted<LogTargetFile>(path, true));
        *log << LogLevelInfo << "first" << EndLine;
        std::string during = folder.ReadFile("log.txt");
        EXPECT_EQ(during.find("old content"), std::string::npos);
        EXPECT_NE(during.find("Log target created (Plain text file). Filename: " + path), std::string::npos);
        EXPECT_NE(during.find("first\n"), std::string::npos);
    }
    std::string content = folder.ReadFile("log.txt");
    for (const char* expected : { "[ OS: ", "[ Computer: ", "[ Language: ", "[ Processor: ", "[ Memory status: physical ",
             "[ Framework version: 2.0.0-solvane compiled at ", "[ Log target closed ]" }) {
        EXPECT_NE(content.find(expected), std::string::npos) << expected;
    }
    std::string rule = "[ " + std::string(68, '-') + " ]\n";
    EXPECT_EQ(content.compare(content.size() - rule.size(), rule.size(), rule), 0);
}

TEST(LogFile, UnwritableFileLosesTheLineQuietly)
{
    TempFolder folder;
    IntrusivePtr<Log> log = MakeCounted<Log>();
    log->AddTarget(MakeCounted<LogTargetFile>(folder / "missing/log.txt", false));
    IntrusivePtr<LogCapture> capture = MakeCounted<LogCapture>();
    log->AddTarget(capture);
    *log << LogLevelInfo << "kept elsewhere" << EndLine;
    EXPECT_TRUE(capture->Contains("kept elsewhere"));
}

// What a child process writes to its standard error, with a tracer (this process) attached or not; "untraceable"
// when the system refuses the tracer.
std::string StandardErrorOfChild(const std::function<void()>& run, bool traced)
{
    TempFolder folder;
    const std::string errors = folder / "errors.txt";
    const pid_t child = fork();
    if (child == 0) {
        if (traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(3);
        const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (file < 0 || dup2(file, STDERR_FILENO) < 0)
            _exit(2);
        run();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSTOPPED(status)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return "stopped";
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        return "untraceable";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? folder.ReadFile("errors.txt") : "failed";
}

// Without a debugger, standard error shows the warnings, errors and fatal lines in the log's own format and nothing
// else; the log file keeps everything. With one attached when the target is made, it shows everything.
TEST(LogTargetDebug, ShowsWarningsAndErrorsUnlessADebuggerIsAttached)
{
    const auto logSome = [] {
        TempFolder folder;
        {
            IntrusivePtr<Log> log = MakeCounted<Log>();
            log->AddTarget(MakeCounted<LogTargetDebug>());
            log->AddTarget(MakeCounted<LogTargetFile>(folder / "log.txt", true));
            *log << LogLevelInfo << "an info line" << EndLine;
            *log << LogLevelWarning << "a warning" << EndLine;
            {
                LogSection section(log, "Loading", "Net", true);
                *log << LogLevelError << "an error" << EndLine;
            }
            *log << LogLevelFatal << "a fatal line" << EndLine;
        }
        // The file's lines go to standard error too, for the parent to look at.
        const std::string file = folder.ReadFile("log.txt");
        platform::WriteToDebugger("--- log.txt\n" + file);
    };

    const std::string plain = StandardErrorOfChild(logSome, false);
    const size_t fileStart = plain.find("--- log.txt\n");
    ASSERT_NE(fileStart, std::string::npos) << plain;
    const std::string shown = plain.substr(0, fileStart);
    const std::string file = plain.substr(fileStart);
    const std::string stamp = "[0-9]{2}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}: ";
    EXPECT_TRUE(std::regex_match(shown,
        std::regex(stamp + "Warning: a warning\n" + stamp + "  Net: Error: an error\n" + stamp + "Fatal: a fatal line\n")))
        << shown;
    for (const char* line : { "Log target created (Plain text file)", "an info line", "Warning: a warning", "[ Loading ]", "Net: Error: an error", "Fatal: a fatal line",
             "Log target closed" })
        EXPECT_NE(file.find(line), std::string::npos) << line << "\n" << file;

    const std::string traced = StandardErrorOfChild(logSome, true);
    if (traced == "untraceable")
        GTEST_SKIP() << "the system lets no process trace another";
    const std::string tracedShown = traced.substr(0, traced.find("--- log.txt\n"));
    for (const char* line : { "[ Log target created (system debugger) ]", "an info line", "[ Loading ]",
             "Net: Error: an error", "[ Log target closed ]" })
        EXPECT_NE(tracedShown.find(line), std::string::npos) << line << "\n" << traced;
}

TEST(GlobalLogTest, LogLineWritesOneLineOnTheMainLog)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    LogLine(LogLevelError) << "value " << 42;
    EXPECT_TRUE(capture->ContainsAtLevel("value 42", LogLevelError.value));
}

TEST(OutsideText, EscapesControlCharactersAndCutsLongTexts)
{
    struct Case {
        std::string text;
        std::string logged;
    };
    const std::string longText(kMaxLoggedTextLength + 50, 'a');
    const Case cases[] = {
        { "player", "player" },
        { "", "" },
        { "evil\n12/14/2026 10:00:00 Error: forged", "evil\\n12/14/2026 10:00:00 Error: forged" },
        { "a\rb\tc", "a\\rb\\tc" },
        { std::string("nul\0bell\x07" "del\x7F", 13), "nul\\x00bell\\x07del\\x7F" },
        { "\xC0\xEB\xE5\xEA\xF1 \\ path", "\xC0\xEB\xE5\xEA\xF1 \\ path" }, // code-page letters and backslashes stay
        { longText, std::string(kMaxLoggedTextLength, 'a') + "... (" + std::to_string(longText.size()) + " bytes)" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutsideText(c.text), c.logged) << c.text;
}

// What a reader of the log in UTF-8 takes as a line break or a terminal control is escaped byte by byte; the code
// page's own letters in 0x80..0x9F and every other UTF-8 character stay.
TEST(OutsideText, EscapesTheCharactersAUtf8ReaderBreaksAt)
{
    struct Case {
        std::string text;
        std::string logged;
    };
    const Case cases[] = {
        { "x\xC2\x85" "FORGED-LINE 2026-01-01 [ Error ]", "x\\xC2\\x85FORGED-LINE 2026-01-01 [ Error ]" }, // NEL
        { "\xC2\x9B" "2J\xC2\x9B" "31mred", "\\xC2\\x9B2J\\xC2\\x9B31mred" }, // CSI
        { "\xC2\x80 \xC2\x9F", "\\xC2\\x80 \\xC2\\x9F" }, // the ends of the C1 controls
        { "a\xE2\x80\xA8" "b\xE2\x80\xA9" "c", "a\\xE2\\x80\\xA8b\\xE2\\x80\\xA9c" }, // line and paragraph separators
        { "\x1B[2J", "\\x1B[2J" }, // the 7-bit escape, as before
        // Not breaks: no-break space, U+00BF, the ellipsis and U+2027 and U+202A beside the separators, Cyrillic.
        { "\xC2\xA0\xC2\xBF\xE2\x80\xA6\xE2\x80\xA7\xE2\x80\xAA\xD0\x94",
            "\xC2\xA0\xC2\xBF\xE2\x80\xA6\xE2\x80\xA7\xE2\x80\xAA\xD0\x94" },
        // Windows-1251: "Ждите…" and "›" are letters of the code page.
        { "\xC6\xE4\xE8\xF2\xE5\x85 \x9B \x98", "\xC6\xE4\xE8\xF2\xE5\x85 \x9B \x98" },
        // Cut sequences break nothing: a lead byte alone, at the end or before a control.
        { "\xC2", "\xC2" },
        { "\xE2\x80", "\xE2\x80" },
        { "\xC2\x7F", "\xC2\\x7F" },
        { "\xE2\x80\n", "\xE2\x80\\n" },
        // A sequence across the cut: its lead byte is shown, then the cut.
        { std::string(kMaxLoggedTextLength - 1, 'a') + "\xC2\x85",
            std::string(kMaxLoggedTextLength - 1, 'a') + "\xC2... (" + std::to_string(kMaxLoggedTextLength + 1) + " bytes)" },
        { std::string(kMaxLoggedTextLength - 2, 'a') + "\xC2\x85",
            std::string(kMaxLoggedTextLength - 2, 'a') + "\\xC2\\x85" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutsideText(c.text), c.logged) << c.text;
}

// The lines of the text as Python's str.splitlines sees them after reading it in UTF-8.
std::vector<std::string> SplitAsUtf8Reader(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        size_t length = std::string("\n\r\v\f\x1C\x1D\x1E").find(static_cast<char>(byte)) != std::string::npos ? 1 : 0;
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85)
            length = 2;
        if (text.compare(i, 3, "\xE2\x80\xA8") == 0 || text.compare(i, 3, "\xE2\x80\xA9") == 0)
            length = 3;
        if (length == 0) {
            line += text[i];
            continue;
        }
        lines.push_back(line);
        line.clear();
        if (text.compare(i, 2, "\r\n") == 0)
            ++i;
        i += length - 1;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// A server's text with every line break a reader knows stays one line of the log file, as the reader sees it.
TEST(OutsideText, TheServersTextIsOneLineOfTheLogForEveryReader)
{
    TempFolder folder;
    const std::vector<std::string> texts = { "x\xC2\x85" "FORGED-LINE", "x\xE2\x80\xA8" "FORGED-LINE",
        "x\xE2\x80\xA9" "FORGED-LINE", "x\nFORGED-LINE", "x\r\nFORGED-LINE", "x\vFORGED\fLINE",
        "x\x1C" "FORGED\x1E" "\x1D" "LINE", "\xC6\xE4\xE8\xF2\xE5\x85 FORGED-LINE" };
    IntrusivePtr<Log> log = MakeCounted<Log>();
    log->AddTarget(MakeCounted<LogTargetFile>(folder / "log.txt", true));
    const size_t before = SplitAsUtf8Reader(folder.ReadFile("log.txt")).size();
    for (const std::string& text : texts)
        *log << LogLevelWarning << "Chat: no channel for a line on \"" << OutsideText(text) << "\"" << EndLine;
    const std::vector<std::string> lines = SplitAsUtf8Reader(folder.ReadFile("log.txt"));
    // The section's header and one line a text.
    ASSERT_EQ(lines.size(), before + 1 + texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string& line = lines[before + 1 + i];
        EXPECT_NE(line.find("Warning: Chat: no channel for a line on \""), std::string::npos) << line;
        EXPECT_TRUE(line.ends_with("LINE\"")) << line;
    }
}

TEST(RepeatedMessage, ShowsTheFirstFewAndCountsTheRest)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    RepeatedMessage quiet;
    quiet.LogHeldBack(LogLevelWarning, "Nothing");
    EXPECT_TRUE(capture->GetEntries().empty());

    RepeatedMessage message;
    for (int i = 0; i < 1000000; ++i) {
        if (message.Allow())
            LogLine(LogLevelWarning) << "Unknown tag " << i;
    }
    message.LogHeldBack(LogLevelWarning, "Unknown tags");
    int64_t warnings = 0;
    for (const LogCapture::Entry& entry : capture->GetEntries())
        warnings += entry.level == LogLevelWarning.value;
    EXPECT_EQ(warnings, RepeatedMessage::kDefaultShown + 1);
    EXPECT_TRUE(capture->ContainsAtLevel("Unknown tag 4", LogLevelWarning.value));
    EXPECT_FALSE(capture->Contains("Unknown tag 5"));
    EXPECT_TRUE(capture->ContainsAtLevel("Unknown tags: 999995 more not shown", LogLevelWarning.value));
}

// One place in the source that a hostile server can make repeat a warning.
void WarnOfBadBody(int64_t number)
{
    LogLine(LogLevelWarning) << "Bad body " << number;
}

int64_t CountAtLevel(const LogCapture& capture, int32_t level)
{
    int64_t count = 0;
    for (const LogCapture::Entry& entry : capture.GetEntries())
        count += entry.level == level;
    return count;
}

class Flood : public testing::Test {
protected:
    // A few warnings from one place each millisecond, for the milliseconds.
    void Warn(int64_t linesPerMillisecond, int64_t milliseconds)
    {
        int64_t number = 0;
        for (int64_t ms = 0; ms < milliseconds; ++ms) {
            for (int64_t i = 0; i < linesPerMillisecond; ++i)
                WarnOfBadBody(number++);
            clock.AdvanceMilliseconds(1);
        }
    }

    std::string Summary(int64_t count) const
    {
        return "... and " + std::to_string(count) + " more like it from tests/core/log/LogTest.cpp:";
    }

    ManualClock clock;
    IntrusivePtr<LogCapture> capture { LogCapture::AttachToMainLog(LogCapture::Repeats::Held) };
};

TEST_F(Flood, AFewLinesASecondFromOnePlaceThenOneSumWhenTheBurstEnds)
{
    struct Case {
        const char* name;
        std::function<void()> afterwards;
        int64_t linesAfterwards;
    };
    const Case cases[] = {
        { "the place again after the quiet interval",
            [this] {
                clock.AdvanceMilliseconds(RepeatedMessage::kQuietMs);
                WarnOfBadBody(-1);
            },
            1 },
        { "any later line after the quiet interval",
            [this] {
                clock.AdvanceMilliseconds(RepeatedMessage::kQuietMs);
                LogLine(LogLevelInfo) << "Lobby entered";
            },
            0 },
        { "the log closing", [] { GlobalLog::Instance()->SumUpHeldBack(); }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock.AdvanceMilliseconds(RepeatedMessage::kQuietMs);
        capture->Clear();
        Warn(5, 400);
        EXPECT_EQ(CountAtLevel(*capture, LogLevelWarning.value), GlobalLog::kShownPerWindow);
        EXPECT_TRUE(capture->Contains("Warning: Bad body 4\n"));
        EXPECT_FALSE(capture->Contains("more like it"));

        c.afterwards();
        EXPECT_EQ(CountAtLevel(*capture, LogLevelWarning.value), GlobalLog::kShownPerWindow + 1 + c.linesAfterwards)
            << capture->AllText();
        const int64_t heldBack = 2000 - GlobalLog::kShownPerWindow;
        EXPECT_TRUE(capture->ContainsAtLevel(Summary(heldBack), LogLevelWarning.value)) << capture->AllText();
        EXPECT_TRUE(capture->Contains(": \"Bad body 4\"\n")) << "the summary quotes the place's last line";
        GlobalLog::Instance()->SumUpHeldBack();
        EXPECT_EQ(capture->AllText().find("more like it"), capture->AllText().rfind("more like it")) << "summed up once";
    }
}

TEST_F(Flood, SustainedFloodWritesAFewASecondAndOneSum)
{
    // 5000 warnings a second for 150 seconds.
    Warn(5, 150000);
    EXPECT_EQ(CountAtLevel(*capture, LogLevelWarning.value), 150 * GlobalLog::kShownPerWindow);
    clock.AdvanceMilliseconds(RepeatedMessage::kQuietMs);
    LogLine(LogLevelInfo) << "quiet again";
    EXPECT_TRUE(capture->ContainsAtLevel(Summary(150 * (5000 - GlobalLog::kShownPerWindow)), LogLevelWarning.value))
        << capture->AllText();
}

TEST_F(Flood, PlacesAreCountedApartAndOtherLevelsAreNotHeld)
{
    for (int i = 0; i < 100; ++i) {
        WarnOfBadBody(i);
        LogLine(LogLevelError) << "Bad frame " << i;
        LogLine(LogLevelInfo) << "Frame " << i;
    }
    EXPECT_EQ(CountAtLevel(*capture, LogLevelWarning.value), GlobalLog::kShownPerWindow);
    EXPECT_EQ(CountAtLevel(*capture, LogLevelError.value), GlobalLog::kShownPerWindow);
    EXPECT_EQ(CountAtLevel(*capture, LogLevelInfo.value), 100);
    GlobalLog::Instance()->SumUpHeldBack();
    EXPECT_TRUE(capture->ContainsAtLevel(Summary(95), LogLevelWarning.value));
    EXPECT_TRUE(capture->ContainsAtLevel(Summary(95), LogLevelError.value));
    EXPECT_TRUE(capture->Contains(": \"Bad frame 4\"\n"));
}

bool ErrorFromOnePlace()
{
    LogLine line(LogLevelError);
    line << "never built when held back";
    return line.IsWritten();
}

TEST_F(Flood, HeldBackLineIsNotBuilt)
{
    for (int64_t i = 0; i < GlobalLog::kShownPerWindow; ++i)
        EXPECT_TRUE(ErrorFromOnePlace());
    capture->Clear();
    EXPECT_FALSE(ErrorFromOnePlace());
    EXPECT_TRUE(capture->GetEntries().empty());
    EXPECT_EQ(GlobalLog::Instance()->GetLog()->GetPending(), "");
}

TEST_F(Flood, RepeatsBelowTheLimitAreAllWritten)
{
    for (int64_t i = 0; i < 60 * GlobalLog::kShownPerWindow; ++i) {
        WarnOfBadBody(i);
        clock.AdvanceMilliseconds(1000 / GlobalLog::kShownPerWindow);
    }
    EXPECT_EQ(CountAtLevel(*capture, LogLevelWarning.value), 60 * GlobalLog::kShownPerWindow);
    GlobalLog::Instance()->SumUpHeldBack();
    EXPECT_FALSE(capture->Contains("more like it"));
}

TEST_F(Flood, ReplacingTheLogSumsUpWhatTheOldOneHeldBack)
{
    IntrusivePtr<Log> programLog = GlobalLog::Instance()->GetLog();
    IntrusivePtr<Log> battleLog = MakeCounted<Log>();
    IntrusivePtr<LogCapture> battleCapture = MakeCounted<LogCapture>();
    battleLog->AddTarget(battleCapture);
    GlobalLog::Instance()->SetLog(battleLog);
    for (int i = 0; i < 100; ++i)
        WarnOfBadBody(i);
    GlobalLog::Instance()->SetLog(programLog);
    EXPECT_TRUE(battleCapture->ContainsAtLevel(Summary(95), LogLevelWarning.value)) << battleCapture->AllText();
    GlobalLog::Instance()->SumUpHeldBack();
    EXPECT_FALSE(capture->Contains("more like it")) << capture->AllText();
}

TEST_F(Flood, ClosingTheLogSumsUpBeforeItsFileCloses)
{
    TempFolder folder;
    {
        GlobalLog own;
        own.GetLog()->AddTarget(MakeCounted<LogTargetFile>(folder / "log.txt", true));
        const std::source_location place = std::source_location::current();
        for (int i = 0; i < 100; ++i) {
            if (own.AllowLine(LogLevelWarning, place))
                own.GetLog()->WriteLine(LogLevelWarning.value, "Bad body");
        }
    }
    const std::string content = folder.ReadFile("log.txt");
    const size_t summary = content.find("Warning: ... and 95 more like it from tests/core/log/LogTest.cpp:");
    EXPECT_NE(summary, std::string::npos) << content;
    EXPECT_LT(summary, content.find("[ Log target closed ]")) << content;
}

TEST(LogFile, OneRunStaysWithinItsSizeCap)
{
    TempFolder folder;
    constexpr int64_t kCap = 16384;
    {
        IntrusivePtr<Log> log = MakeCounted<Log>();
        IntrusivePtr<LogTargetFile> file = MakeCounted<LogTargetFile>(folder / "log.txt", true, kCap);
        log->AddTarget(file);
        for (int i = 0; i < 1000; ++i)
            *log << LogLevelInfo << "Line number " << int32_t(i) << " of a long run" << EndLine;
        EXPECT_LE(file->GetWrittenBytes(), kCap);
    }
    std::string content = folder.ReadFile("log.txt");
    EXPECT_LE(static_cast<int64_t>(content.size()), kCap);
    EXPECT_NE(content.find("Line number 10 of a long run"), std::string::npos);
    EXPECT_EQ(content.find("Line number 999 "), std::string::npos);
    const std::string dropped = "Warning: Log file has reached its limit of 16384 bytes: further lines are dropped\n";
    EXPECT_NE(content.find(dropped), std::string::npos);
    EXPECT_EQ(content.find(dropped), content.rfind(dropped)) << "said once";
    EXPECT_NE(content.find("[ Log target closed ]"), std::string::npos) << "the closing block is still written";
}

}
