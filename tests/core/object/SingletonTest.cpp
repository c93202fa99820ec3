/*
 * Checks that Singleton builds its object on first use, that objects are destroyed at exit in
 * reverse order of first use, and that a use after destruction ends the process with its own exit
 * code. EXPECT_EXIT runs its statement in a child process, so g_constructed and g_order in the
 * parent stay as they were.
 */
#include "core/object/Singleton.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string g_order;
int g_constructed = 0;

struct First {
    First() { ++g_constructed; }
    virtual ~First() { g_order += "First "; }
    static First* Instance() { return Singleton<First>::Instance(); }
};

struct Second {
    virtual ~Second() { g_order += "Second "; }
    static Second* Instance() { return Singleton<Second>::Instance(); }
};

TEST(Singleton, ConstructsOnceOnFirstUse)
{
    EXPECT_EQ(g_constructed, 0);
    First* instance = First::Instance();
    EXPECT_EQ(First::Instance(), instance);
    EXPECT_EQ(g_constructed, 1);
}

TEST(SingletonDeathTest, DestroyedInReverseOrderOfFirstUse)
{
    // Exit handlers run in reverse order of registration. This one is registered before either
    // object exists, so it prints after both destructors have appended to g_order.
    EXPECT_EXIT(
        {
            std::atexit([] {
                std::fprintf(stderr, "order: %s\n", g_order.c_str());
                std::fflush(stderr);
            });
            First::Instance();
            Second::Instance();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "order: Second First");
}

TEST(SingletonDeathTest, UseAfterDestructionEndsWithAFailureCode)
{
    EXPECT_EXIT(
        {
            std::atexit([] { First::Instance(); });
            First::Instance();
            std::exit(0);
        },
        testing::ExitedWithCode(kSingletonUsedAfterExitCode), "Fatal: Singleton .*First used after its destruction");
}

}
