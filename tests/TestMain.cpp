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

}

// Every test program runs headless (no window on the desktop, no sound on the speakers) in a
// working folder of its own, so that files a test leaves there never meet another test.
int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);

    std::string pattern = (std::filesystem::temp_directory_path() / "tarvex-run-XXXXXX").string();
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0)
        return 2;
    g_workingFolder = pattern;
    std::atexit(RemoveWorkingFolder);

    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
