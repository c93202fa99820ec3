/*
 * Checks that one holder at a time owns a named lock and that others can ask it to come forward.
 * The fixture points XDG_RUNTIME_DIR at its own temporary folder, so lock and socket files start
 * fresh for each test. A holder must acquire the lock and then listen before a request can reach
 * it, and releasing ends both.
 */
#include "platform/InstanceLock.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using platform::InstanceLock;

class InstanceLockTest : public testing::Test {
protected:
    // The folder is a member, so it already exists when its path is exported here.
    void SetUp() override { setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1); }

    TempFolder runtime;
};

TEST_F(InstanceLockTest, SecondHolderIsTurnedAwayUntilTheFirstReleases)
{
    EXPECT_FALSE(InstanceLock::IsHeld("TarvexCore"));
    InstanceLock first;
    ASSERT_EQ(first.Acquire("TarvexCore"), InstanceLock::State::Acquired);
    EXPECT_TRUE(InstanceLock::IsHeld("TarvexCore"));
    EXPECT_FALSE(InstanceLock::IsHeld("LauncherQuorrel"));

    // Both locks live in one process, so exclusion has to work between objects and not just
    // between processes.
    InstanceLock second;
    EXPECT_EQ(second.Acquire("TarvexCore"), InstanceLock::State::HeldElsewhere);

    first.Release();
    EXPECT_FALSE(InstanceLock::IsHeld("TarvexCore"));
    EXPECT_EQ(second.Acquire("TarvexCore"), InstanceLock::State::Acquired);

    struct stat info {};
    ASSERT_EQ(stat((runtime / "TarvexCore.lock").c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(InstanceLockTest, HolderHearsAComeForwardRequestOnce)
{
    EXPECT_FALSE(InstanceLock::AskHolderToComeForward("TarvexCore"));

    InstanceLock holder;
    ASSERT_EQ(holder.Acquire("TarvexCore"), InstanceLock::State::Acquired);
    ASSERT_TRUE(holder.Listen());
    EXPECT_FALSE(holder.TakeComeForwardRequest());

    EXPECT_TRUE(InstanceLock::AskHolderToComeForward("TarvexCore"));
    // Two requests before the holder looks count as one, so the second take finds nothing.
    EXPECT_TRUE(InstanceLock::AskHolderToComeForward("TarvexCore"));
    EXPECT_TRUE(holder.TakeComeForwardRequest());
    EXPECT_FALSE(holder.TakeComeForwardRequest());

    holder.Release();
    EXPECT_FALSE(InstanceLock::AskHolderToComeForward("TarvexCore"));
}

TEST_F(InstanceLockTest, StaleSocketOfADeadHolderIsReplaced)
{
    // An ordinary file occupies the socket's name. Binding a Unix socket to an existing path
    // fails, so Listen has to clear it first.
    runtime.WriteFile("TarvexCore.sock", "left over");
    InstanceLock holder;
    ASSERT_EQ(holder.Acquire("TarvexCore"), InstanceLock::State::Acquired);
    ASSERT_TRUE(holder.Listen());
    EXPECT_TRUE(InstanceLock::AskHolderToComeForward("TarvexCore"));
    EXPECT_TRUE(holder.TakeComeForwardRequest());
}

TEST_F(InstanceLockTest, RuntimeFolderFallsBackToAPrivateTemporaryFolder)
{
    unsetenv("XDG_RUNTIME_DIR");
    std::string folder = InstanceLock::RuntimeFolder();
    ASSERT_FALSE(folder.empty());
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}
