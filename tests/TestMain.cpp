#include "support/ForkedTestRunner.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

std::string g_workingFolder;

void RemoveWorkingFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_workingFolder, ignored);
}

int RunInThisProcess()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvex-run-XXXXXX").string();
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0)
        return 2;
    g_workingFolder = pattern;
    std::atexit(RemoveWorkingFolder);
    return RUN_ALL_TESTS();
}

}

// Read by the leak checker of the sanitizer build at start. SDL's X11 driver starts libdbus for its input methods and
// never shuts it down.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

// Every test program runs headless (no window on the desktop, no sound on the speakers), each case in a
// process and a working folder of its own, so that neither singletons nor files meet another case.
// TARVEX_TEST_IN_PROCESS=1 runs the selected cases in this process instead (for a debugger).
int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);

    testing::InitGoogleTest(&argc, argv);
    const char* inProcess = std::getenv("TARVEX_TEST_IN_PROCESS");
    if (GTEST_FLAG_GET(list_tests) || (inProcess && std::string(inProcess) == "1"))
        return RunInThisProcess();
    return RunTestCasesInChildren();
}
