#include "core/app/LoaderSelfUpdate.h"
#include "core/log/LogLevel.h"
#include "platform/Process.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/TempFolder.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

class LoaderSelfUpdateTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::SetExecutablePathOverride(folder / "tarvex");
        capture = LogCapture::AttachToMainLog();
    }

    void TearDown() override
    {
        for (pid_t child : children) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }

    // A copy of a harmless long-running program under the given name, started from there.
    pid_t StartCopyOfSleep(const std::string& name)
    {
        std::filesystem::create_directories(std::filesystem::path(folder / name).parent_path());
        std::filesystem::copy_file("/bin/sleep", folder / name);
        std::string path = folder / name;
        std::string seconds = "600";
        char* arguments[] = { path.data(), seconds.data(), nullptr };
        pid_t child = 0;
        EXPECT_EQ(posix_spawn(&child, path.c_str(), nullptr, nullptr, arguments, environ), 0);
        children.push_back(child);
        return child;
    }

    TempFolder folder;
    ManualClock clock;
    IntrusivePtr<LogCapture> capture;
    std::vector<pid_t> children;
};

TEST_F(LoaderSelfUpdateTest, ReplacesFilesAndReportsTheLoader)
{
    folder.WriteFile("game.dat", "old");
    folder.WriteFile("game.dat-", "new");
    folder.WriteFile("bin/tarvex.exe", "old loader");
    folder.WriteFile("bin/tarvex.exe-", "new loader");

    EXPECT_EQ(LoaderSelfUpdate(), SelfUpdateResult::LoaderReplaced);
    EXPECT_EQ(folder.ReadFile("game.dat"), "new");
    EXPECT_EQ(folder.ReadFile("bin/tarvex.exe"), "new loader");
    EXPECT_FALSE(std::filesystem::exists(folder / "game.dat-"));
    EXPECT_FALSE(std::filesystem::exists(folder / "bin/tarvex.exe-"));
    EXPECT_EQ(clock.GetSleepCount(), 1);
    EXPECT_EQ(clock.GetSleptMilliseconds(), 3000);
    EXPECT_TRUE(capture->ContainsAtLevel("Renaming: " + folder / "bin/tarvex.exe-" + " => " + folder / "bin/tarvex.exe" + ", result: 0 err:0", LogLevelInfo.value));
    EXPECT_TRUE(capture->ContainsAtLevel("Renaming: " + folder / "game.dat-" + " => " + folder / "game.dat" + ", result: 0 err:0", LogLevelInfo.value));
    EXPECT_TRUE(capture->ContainsAtLevel("Loader updated: need restart.", LogLevelWarning.value));
}

TEST_F(LoaderSelfUpdateTest, NothingToInstall)
{
    folder.WriteFile("game.dat", "old");
    EXPECT_EQ(LoaderSelfUpdate(), SelfUpdateResult::Done);
    EXPECT_EQ(clock.GetSleepCount(), 0);
    EXPECT_TRUE(capture->GetEntries().empty());
}

TEST_F(LoaderSelfUpdateTest, EndsOnlyTheProcessRunningTheReplacedFile)
{
    pid_t loader = StartCopyOfSleep("tarvex.exe");
    pid_t namesake = StartCopyOfSleep("elsewhere/tarvex.exe");
    folder.WriteFile("tarvex.exe-", "new loader");

    EXPECT_EQ(LoaderSelfUpdate(), SelfUpdateResult::LoaderReplaced);
    int status = 0;
    ASSERT_EQ(waitpid(loader, &status, 0), loader);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(waitpid(namesake, &status, WNOHANG), 0);
    EXPECT_EQ(folder.ReadFile("tarvex.exe"), "new loader");
}

TEST_F(LoaderSelfUpdateTest, FailedReplacementStopsWithAMessage)
{
    folder.WriteFile("a.bin/inside", "a folder where the file should go");
    folder.WriteFile("a.bin-", "new a");
    folder.WriteFile("b.bin-", "new b");

    testing::internal::CaptureStderr();
    EXPECT_EQ(LoaderSelfUpdate(), SelfUpdateResult::Failed);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Loader self-update error: Cannot replace file \"" + folder / "a.bin"
            + "\": Is a directory.\nPlease check that file and its folder, then start the game again.\n");
    EXPECT_TRUE(capture->Contains(", result: -1 err:21"));
    EXPECT_EQ(folder.ReadFile("a.bin/inside"), "a folder where the file should go");
    EXPECT_TRUE(std::filesystem::exists(folder / "b.bin-"));
    EXPECT_FALSE(std::filesystem::exists(folder / "b.bin"));
}

TEST(Process, FindsNothingForMissingFilesAndKillsNothingForZero)
{
    EXPECT_EQ(platform::FindProcessByExeName("/nonexistent/tarvex.exe"), 0u);
    EXPECT_FALSE(platform::KillProcess(0));
}

}
