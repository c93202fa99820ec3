/*
 * Tries the forking test runner from the outside. Planted cases that pass, fail, crash, hang or
 * skip are picked by a filter in a second run of this same program, and the tests compare that
 * run's exit code and output with what the runner should report. The planted cases are disabled,
 * so an ordinary run passes over them, while RunThisProgram asks for disabled cases too. Only the
 * filter matching is called directly.
 */
#include "support/ForkedTestRunner.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Cases that the runner itself is tried on; disabled, so that only the runs below select them.
TEST(DISABLED_Planted, Passes) { }
TEST(DISABLED_Planted, Fails) { ADD_FAILURE() << "planted failure"; }
// SIGKILL cannot be caught, so the case dies without reporting a result and the runner has to
// learn of it from the signal.
TEST(DISABLED_Planted, Crashes) { std::raise(SIGKILL); }
// Must stay well above the time-out of 2 seconds that the test below sets.
TEST(DISABLED_Planted, Hangs) { std::this_thread::sleep_for(std::chrono::seconds(60)); }
TEST(DISABLED_Planted, Skips) { GTEST_SKIP() << "planted skip"; }
TEST(DISABLED_Planted, LeavesSingletonStateBehind)
{
    static int calls = 0;
    EXPECT_EQ(++calls, 1) << "a case met the state of the one before";
}
TEST(DISABLED_Planted, LeavesSingletonStateBehindToo)
{
    static int calls = 0;
    EXPECT_EQ(++calls, 1);
}

// Memory that the program's start loses, when asked to.
__attribute__((constructor)) void PlantStartLeak()
{
    // The pointer is volatile so that the allocation and its loss are not optimised away.
    static int* volatile lost = nullptr;
    if (std::getenv("TARVEX_PLANTED_START_LEAK"))
        lost = new int[4] { 1, 2, 3, 4 };
    // Clears the only pointer to the block, which makes it unreachable: 4 ints of 4 bytes are the
    // 16 bytes in 1 allocation that the leak test looks for.
    lost = lost ? nullptr : lost;
}

struct ProgramRun {
    // Stays -1 when the program could not be started or did not exit normally.
    int exitCode { -1 };
    std::string output;
};

ProgramRun RunThisProgram(const std::string& filter, const std::string& environment = "")
{
    // The runner's own variables are removed first and the caller's set after that, so a test can
    // still pass shard values. The process id is written out because /proc/self would name env,
    // the process that opens the path. The quotes keep the shell from expanding * in the filter.
    std::string command = "env -u TARVEX_TEST_IN_PROCESS -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX " + environment
        + " /proc/" + std::to_string(getpid())
        + "/exe --gtest_also_run_disabled_tests --gtest_filter='" + filter + "' 2>&1";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer;
    size_t read;
    // Reads until the child closes its output, so a long report cannot block it on a full pipe
    // before pclose waits for it.
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), read);
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ForkedTestRunner, FilterPatterns)
{
    struct Case {
        const char* name;
        const char* filter;
        bool matches;
    };
    // A colon separates alternatives, and a dash starts the exclusions, which run to the end: in
    // "A.*-B.*:A.b" the last pattern excludes A.b. With nothing before the dash, every name is
    // taken first. A question mark stands for exactly one character, so "A.?" does not match A.bc.
    const Case cases[] = {
        { "A.b", "", true },
        { "A.b", "*", true },
        { "A.b", "A.*", true },
        { "A.b", "B.*:A.?", true },
        { "A.bc", "A.?", false },
        { "A.b", "-A.*", false },
        { "A.b", "*-B.*", true },
        { "A.b", "A.*-B.*:A.b", false },
        { "Inst/Suite.Case/0", "*Suite.Case/*", true },
        { "A.b", "A.b.c", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesTestFilter(c.name, c.filter), c.matches) << c.name << " against \"" << c.filter << '"';
}

TEST(ForkedTestRunner, PassesSkipsAndFreshStatePerCase)
{
    // The last pattern picks two cases, which with Passes makes 3 passed. A skip does not fail the
    // run.
    ProgramRun run = RunThisProgram("DISABLED_Planted.Passes:DISABLED_Planted.Skips:DISABLED_Planted.LeavesSingleton*");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("3 passed, 1 skipped, 0 failed"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("planted skip"), std::string::npos) << "a skipped case shows why";
}

TEST(ForkedTestRunner, FailuresAndCrashesFailTheRunAndShowTheirOutput)
{
    // A crash counts as a failure and does not stop the other cases from being run and counted.
    ProgramRun run = RunThisProgram("DISABLED_Planted.Passes:DISABLED_Planted.Fails:DISABLED_Planted.Crashes");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("planted failure"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("DISABLED_Planted.Crashes (killed by signal"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("1 passed, 0 skipped, 2 failed"), std::string::npos) << run.output;
}

// Alone, so that no other case can run into the short time-out on a busy machine.
TEST(ForkedTestRunner, AHangingCaseIsEndedAtItsTimeOut)
{
    ProgramRun run = RunThisProgram("DISABLED_Planted.Hangs", "TARVEX_TEST_TIMEOUT=2");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("DISABLED_Planted.Hangs (timed out after 2 s"), std::string::npos) << run.output;
}

TEST(ForkedTestRunner, AProgramWhoseStartLeaksFails)
{
#if defined(__has_feature)
#if !__has_feature(address_sanitizer)
    // The skip returns from the test, so the runs below happen only where the address sanitizer is
    // built in.
    GTEST_SKIP() << "no leak check in this build";
#endif
#else
    GTEST_SKIP() << "no leak check in this build";
#endif
    ProgramRun run = RunThisProgram("DISABLED_Planted.Passes", "TARVEX_PLANTED_START_LEAK=1");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("the program's start leaks"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("16 byte(s) leaked in 1 allocation(s)"), std::string::npos) << run.output;
    // The same run without the variable passes, so the failure above comes from the planted leak
    // alone.
    EXPECT_EQ(RunThisProgram("DISABLED_Planted.Passes").exitCode, 0);
}

TEST(ForkedTestRunner, ShardsSplitTheCasesBetweenThem)
{
    const std::string filter = "DISABLED_Planted.Passes:DISABLED_Planted.LeavesSingleton*";
    // Three cases on two shards: the first gets 2 and the second 1, so none is lost or run twice.
    ProgramRun first = RunThisProgram(filter, "GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=0");
    ProgramRun second = RunThisProgram(filter, "GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=1");
    EXPECT_NE(first.output.find("2 passed"), std::string::npos) << first.output;
    EXPECT_NE(second.output.find("1 passed"), std::string::npos) << second.output;
}

}
