#include "core/app/ResourcePath.h"
#include "core/app/StorageFolder.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder that is not registered as native, so that the registration of the storage folder shows.
class PlainFolder {
public:
    PlainFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvex-Storage-XXXXXX").string();
        m_path = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~PlainFolder() { std::filesystem::remove_all(m_path); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

mode_t FolderMode(const std::string& path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

TEST(StorageFolder, IsTheSubfolderOfTheUserDataFolderCreatedLevelByLevel)
{
    PlainFolder base;
    ASSERT_FALSE(base.Path().empty());
    std::string dataHome = base.Path() + "/Data Home/share";
    setenv("XDG_DATA_HOME", (dataHome + "/").c_str(), 1);

    std::string storage = ChooseStorageFolder(kStorageSubfolder);
    EXPECT_EQ(storage, dataHome + "/kelvad/tarvex/");
    EXPECT_EQ(FolderMode(dataHome + "/kelvad"), 0700u);
    EXPECT_EQ(FolderMode(dataHome + "/kelvad/tarvex"), 0700u);
    EXPECT_FALSE(std::filesystem::exists(storage + "writetest.dat"));
    EXPECT_TRUE(IsUnderNativeFolder(storage + "log.txt"));
    EXPECT_EQ(MakeResourcePath(storage + "Config.xml"), storage + "Config.xml");
}

struct SpecialFolderCase {
    const char* dataHome; // nullptr: unset
    std::string expectedUnderHome;
};

class SpecialFolderCases : public testing::TestWithParam<SpecialFolderCase> { };

TEST_P(SpecialFolderCases, FollowsTheBaseDirectoryRules)
{
    TempFolder home;
    setenv("HOME", home.Path().c_str(), 1);
    if (GetParam().dataHome)
        setenv("XDG_DATA_HOME", (GetParam().dataHome[0] == '/' ? home.Path() + GetParam().dataHome : std::string(GetParam().dataHome)).c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    std::string folder = GetSpecialFolder("Kelvad\\Tarvex");
    EXPECT_EQ(folder, home.Path() + GetParam().expectedUnderHome);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

INSTANTIATE_TEST_SUITE_P(DataHome, SpecialFolderCases,
    testing::Values(SpecialFolderCase { nullptr, "/.local/share/Kelvad/Tarvex/" },
        SpecialFolderCase { "", "/.local/share/Kelvad/Tarvex/" },
        SpecialFolderCase { "relative/data", "/.local/share/Kelvad/Tarvex/" },
        SpecialFolderCase { "/xdg", "/xdg/Kelvad/Tarvex/" }));

TEST(StorageFolder, FallsBackToTheDataFolderThenToNothing)
{
    TempFolder folder;
    folder.WriteFile("blocker", "a file where the data home should be");
    setenv("XDG_DATA_HOME", (folder / "blocker").c_str(), 1);
    ASSERT_EQ(chdir(folder.Path().c_str()), 0);

    std::filesystem::create_directory(folder / "data");
    EXPECT_EQ(ChooseStorageFolder(kStorageSubfolder), "data\\");
    EXPECT_FALSE(std::filesystem::exists(folder / "data/writetest.dat"));

    std::filesystem::remove(folder / "data");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ChooseStorageFolder(kStorageSubfolder), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Storage path error: Unable to find a writable folder to save data.\n");
}

TEST(StorageFolder, WritabilityTestLeavesNothingBehind)
{
    TempFolder folder;
    EXPECT_TRUE(IsFolderWritable(folder.Path() + "/"));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
    EXPECT_FALSE(IsFolderWritable(folder / "missing/"));
}

}
