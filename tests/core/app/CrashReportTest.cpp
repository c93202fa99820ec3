#include "core/app/Application.h"
#include "core/app/CrashReport.h"
#include "core/log/GlobalLog.h"
#include "core/util/FileTime.h"
#include "platform/WallClock.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// 2012-06-18 10:42:29 UTC; its low 32 bits name the report.
const int64_t kCrashTime = MakeFileTime(2012, 6, 18, 10, 42, 29);

// Volatile operands and result: an optimizer may neither fold the division by zero nor drop it as unused.
volatile int s_dividend = 1;
volatile int s_zero = 0;
volatile int s_quotient = 0;
// Behind a volatile pointer, so that the compiler does not see the bad address.
volatile int* volatile s_badAddress = reinterpret_cast<volatile int*>(uintptr_t(0x10));

__attribute__((noinline, no_sanitize("undefined"))) void DivideByZero()
{
    s_quotient = s_dividend / s_zero;
}

volatile bool s_deeper = true;

__attribute__((noinline)) int Recurse(int depth)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (!s_deeper)
        return frame[0];
    return Recurse(depth + 1) + frame[0];
}

class CrashReportTest : public testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "fast");
        setenv("TZ", "UTC", 1);
        tzset();
        platform::SetFileTimeOverride(kCrashTime);
    }

    // Runs in the child that is about to crash.
    void Prepare(int32_t mode)
    {
        GlobalLog::Instance()->GetLog()->AddTarget(MakeCounted<LogTargetFile>(folder / "log.txt", true));
        Application::Instance()->SetTitle("Tarvex 1.0 test build");
        Application::Instance()->SetStoragePath(folder.Path() + "/");
        Application::Instance()->SetCrashReportMode(mode);
    }

    std::string ReportName() const
    {
        char name[32];
        std::snprintf(name, sizeof name, "crash-%08X.txt", static_cast<unsigned>(static_cast<uint32_t>(kCrashTime)));
        return name;
    }

    std::vector<std::string> FilesInFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder;
};

TEST_F(CrashReportTest, DivisionByZeroWritesTheReportAndTheFatalLine)
{
    EXPECT_EXIT(
        {
            Prepare(0);
            DivideByZero();
        },
        testing::KilledBySignal(SIGFPE), "");
    EXPECT_EQ(FilesInFolder(), (std::vector<std::string> { ReportName(), kPendingCrashFileName, "log.txt" }));
    std::string report = folder.ReadFile(ReportName());
    EXPECT_EQ(report.rfind("Tarvex 1.0 test build\n\nAddress: 0x", 0), 0u) << report;
    EXPECT_NE(report.find("\nSignal: 8 (SIGFPE)\nBacktrace:\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("parameters"), std::string::npos);
    // The backtrace passes through the crashing instruction.
    std::string address = report.substr(report.find("0x") + 2, 16);
    address.erase(0, address.find_first_not_of('0'));
    std::transform(address.begin(), address.end(), address.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_NE(report.find("[0x" + address + "]"), std::string::npos) << report;
    // The crashed run writes files only; the next start logs the description.
    EXPECT_EQ(folder.ReadFile("log.txt").find("Fatal"), std::string::npos) << folder.ReadFile("log.txt");
    EXPECT_EXIT(
        {
            Prepare(0);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    std::string log = folder.ReadFile("log.txt");
    EXPECT_NE(log.find("Fatal: \nAddress: 0x"), std::string::npos) << log;
    EXPECT_NE(log.find("\nSignal: 8 (SIGFPE)"), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(folder / kPendingCrashFileName));
}

TEST_F(CrashReportTest, AccessViolationNamesTheAddressTouched)
{
    EXPECT_EXIT(
        {
            Prepare(0);
            *s_badAddress = 1;
        },
        testing::KilledBySignal(SIGSEGV), "");
    std::string report = folder.ReadFile(ReportName());
    EXPECT_NE(report.find(", parameters: 0x0000000000000010, \nSignal: 11 (SIGSEGV)"), std::string::npos) << report;
}

TEST_F(CrashReportTest, StackOverflowIsReported)
{
    EXPECT_EXIT(
        {
            Prepare(0);
            Recurse(0);
        },
        testing::KilledBySignal(SIGSEGV), "");
    EXPECT_NE(folder.ReadFile(ReportName()).find("Signal: 11 (SIGSEGV)"), std::string::npos);
}

TEST_F(CrashReportTest, ModeOneAsksWhetherToOpenTheFolderAtTheNextStart)
{
    // Headless, the question goes to standard error and the answer is No.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const std::string question = "Error: An error in the game occurred:\n\nAddress: 0x.*\nIf you would like to help us fix it, "
                                 "please send us the files \"" + ReportName() + "\" and \"log_old.txt\" from the folder\n.*"
                                 "\nto our e-mail address support@tarvex.example";
    EXPECT_EXIT(
        {
            std::freopen((folder / "stderr.txt").c_str(), "w", stderr);
            Prepare(1);
            *s_badAddress = 1;
        },
        testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EQ(folder.ReadFile("stderr.txt").find("An error in the game"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder / ReportName()));

    // Whatever mode the next start runs in, the question follows the crashed run's mode.
    EXPECT_EXIT(
        {
            Prepare(0);
            std::exit(0);
        },
        testing::ExitedWithCode(0), question);
    EXPECT_EXIT(
        {
            Prepare(1);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^$");
}

TEST_F(CrashReportTest, OtherSignalsAndModeMinusOneWriteNothing)
{
    EXPECT_EXIT(
        {
            Prepare(0);
            std::raise(SIGTRAP);
        },
        testing::KilledBySignal(SIGTRAP), "");
    EXPECT_EXIT(
        {
            Prepare(0);
            Application::Instance()->SetCrashReportMode(-1);
            *s_badAddress = 1;
        },
        testing::KilledBySignal(SIGSEGV), "");
    EXPECT_FALSE(std::filesystem::exists(folder / ReportName()));
}

TEST(CrashReport, Description)
{
    char text[256];
    platform::CrashInfo fault { SIGSEGV, "SIGSEGV", 0x401A2B, 0x10, true };
    size_t length = DescribeExceptionRecord(fault, text, sizeof text);
    EXPECT_EQ(std::string(text, length), "\nAddress: 0x0000000000401A2B, parameters: 0x0000000000000010, \nSignal: 11 (SIGSEGV)");
    platform::CrashInfo division { SIGFPE, "SIGFPE", 0xABC, 0xABC, false };
    EXPECT_EQ(std::string(text, DescribeExceptionRecord(division, text, sizeof text)), "\nAddress: 0x0000000000000ABC\nSignal: 8 (SIGFPE)");
    char tiny[8];
    EXPECT_EQ(DescribeExceptionRecord(fault, tiny, sizeof tiny), 7u);
    EXPECT_EQ(std::string(tiny), "\nAddres");
}

}
