/*
 * Checks walking through one folder with Directory and gathering files from a tree with
 * CollectFiles, both on temporary folders. A directory is opened, then FindFirstEntry sets the
 * current entry and FindNextEntry moves it on; asking for an entry before a search has begun logs
 * an error. The log is checked along with the results, because a folder that isn't open and one
 * without a search give different messages.
 */
#include "core/log/LogLevel.h"
#include "core/util/file/dir/Directory.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

std::vector<std::string> Collect(const std::string& folder, const std::string& ending, bool recurse)
{
    std::vector<std::string> files;
    CollectFiles(folder, ending, files, recurse);
    return files;
}

TEST(Directory, ListsEntriesSortedByNameWithTheirTypes)
{
    TempFolder folder;
    for (const char* name : { "b.txt", "a.paq", "C.txt", "zeta/x.txt" })
        folder.WriteFile(name, "x");
    std::filesystem::create_directory(folder / "empty");

    Directory directory(folder.Path());
    ASSERT_TRUE(directory.IsOpen());
    std::vector<std::string> seen;
    for (bool found = directory.FindFirstEntry(); found; found = directory.FindNextEntry()) {
        std::string type = directory.GetEntryType() == BaseDirectory::kEntryFolder ? "/" : "";
        seen.push_back(directory.GetEntryName() + type);
    }
    // Names are ordered by byte value, so the capital C (0x43) comes before a (0x61), and folders
    // are mixed in with files. The file inside zeta is not listed, as the walk does not descend.
    EXPECT_EQ(seen, (std::vector<std::string> { "C.txt", "a.paq", "b.txt", "empty/", "zeta/" }));
    // The step that found nothing more leaves the last entry current.
    EXPECT_EQ(directory.GetEntryFullName(), folder.Path() + "/zeta");

    // A second search starts over.
    ASSERT_TRUE(directory.FindFirstEntry());
    EXPECT_EQ(directory.GetEntryName(), "C.txt");
    EXPECT_EQ(directory.GetEntryType(), BaseDirectory::kEntryFile);

    Directory empty(folder / "empty");
    EXPECT_FALSE(empty.FindFirstEntry());
    EXPECT_EQ(empty.GetEntryType(), BaseDirectory::kEntryNone);
}

TEST(Directory, OpeningMissingFoldersAndFiles)
{
    TempFolder folder;
    folder.WriteFile("file.txt", "x");
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();

    Directory directory;
    // A path that exists but is a file fails quietly, while a missing folder is logged as an
    // error.
    EXPECT_FALSE(directory.Open(folder / "file.txt"));
    EXPECT_TRUE(capture->GetEntries().empty());

    EXPECT_FALSE(directory.Open(folder / "missing"));
    // The / binds tighter than +, so the path is joined first and the quotes then go around it.
    EXPECT_TRUE(capture->ContainsAtLevel("Failed to get attributes of directory \"" + folder / "missing" + "\" ", LogLevelError.value));
    EXPECT_TRUE(capture->Contains("{System reports: No such file or directory}"));

    capture->Clear();
    EXPECT_FALSE(directory.FindFirstEntry());
    // The path is remembered even from an Open that failed.
    EXPECT_TRUE(capture->ContainsAtLevel("Directory \"" + folder / "missing" + "\" is not opened.", LogLevelError.value));
}

TEST(Directory, EntryOperationsWithoutASearchLogInASection)
{
    TempFolder folder;
    folder.WriteFile("a.txt", "x");
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    Directory directory(folder.Path());
    std::string message = "Directory \"" + folder.Path() + "\" pointer not set.";

    EXPECT_EQ(directory.GetEntryName(), "");
    EXPECT_EQ(directory.GetEntryFullName(), "");
    EXPECT_EQ(directory.GetEntryType(), BaseDirectory::kEntryNone);
    EXPECT_FALSE(directory.FindNextEntry());
    int errors = 0;
    // Other levels are passed over; the errors must come to one for each of the four calls above.
    for (const LogCapture::Entry& entry : capture->GetEntries()) {
        if (entry.level != LogLevelError.value)
            continue;
        EXPECT_EQ(entry.text, message);
        EXPECT_NE(entry.section.find("Directory.cpp"), std::string::npos) << entry.section;
        ++errors;
    }
    EXPECT_EQ(errors, 4);

    capture->Clear();
    EXPECT_TRUE(directory.Close());
    EXPECT_EQ(directory.GetEntryName(), "");
    // After Close the complaint changes from an unset pointer to a folder that is not open.
    EXPECT_TRUE(capture->Contains("Directory \"" + folder.Path() + "\" is not opened."));
}

struct CollectCase {
    std::string ending;
    bool recurse;
    std::vector<std::string> expected;
};

class CollectFilesCases : public testing::TestWithParam<CollectCase> { };

TEST_P(CollectFilesCases, FindsFilesByTheirEnding)
{
    TempFolder folder;
    for (const char* name : { "top.paq", "-", "tarvex.exe-", "b/one.paq", "b/deep/two.paq", "b/deep/notes.txt", "a/zero.PAQ" })
        folder.WriteFile(name, "x");
    // A folder with a matching name must not be collected.
    std::filesystem::create_directory(folder / "dir.paq");

    std::vector<std::string> expected;
    for (const std::string& name : GetParam().expected)
        expected.push_back(folder / name);
    EXPECT_EQ(Collect(folder.Path(), GetParam().ending, GetParam().recurse), expected);
}

// Case counts in the ending, so ".paq" leaves out a/zero.PAQ. Results follow the sorted walk, with
// a folder's files at the folder's own place: b/deep/two.paq, b/one.paq, then top.paq. An empty
// ending fits every name.
INSTANTIATE_TEST_SUITE_P(Endings, CollectFilesCases,
    testing::Values(CollectCase { ".paq", false, { "top.paq" } },
        CollectCase { ".paq", true, { "b/deep/two.paq", "b/one.paq", "top.paq" } },
        CollectCase { "-", true, { "-", "tarvex.exe-" } },
        CollectCase { "", true, { "-", "a/zero.PAQ", "b/deep/notes.txt", "b/deep/two.paq", "b/one.paq", "tarvex.exe-", "top.paq" } }));

TEST(CollectFiles, SubfoldersOnlyNeedRecursionAndMissingFoldersAddNothing)
{
    TempFolder folder;
    folder.WriteFile("sub/a.xml", "x");
    folder.WriteFile("sub/more/b.xml", "x");
    // The entry put in beforehand shows that results are appended and the list is not cleared.
    std::vector<std::string> files { "kept" };
    CollectFiles(folder.Path(), ".xml", files, false);
    EXPECT_EQ(files, std::vector<std::string> { "kept" });
    CollectFiles(folder.Path(), ".xml", files, true);
    EXPECT_EQ(files, (std::vector<std::string> { "kept", folder / "sub/a.xml", folder / "sub/more/b.xml" }));

    // A link that leads nowhere, as a build folder holds, is a file like any other.
    std::filesystem::create_symlink(folder / "gone", folder / "sub/a-link.xml");
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    // a-link.xml sorts before a.xml because - (0x2D) is below . (0x2E).
    EXPECT_EQ(Collect(folder.Path(), ".xml", true),
        (std::vector<std::string> { folder / "sub/a-link.xml", folder / "sub/a.xml", folder / "sub/more/b.xml" }));
    EXPECT_TRUE(capture->GetEntries().empty()) << capture->AllText();
    // A missing folder gives an empty list and two messages, one for the failed opening and one
    // for the search tried on it anyway.
    EXPECT_TRUE(Collect(folder / "none", ".xml", true).empty());
    EXPECT_TRUE(capture->Contains("Failed to get attributes of directory"));
    EXPECT_TRUE(capture->Contains("is not opened."));
}

}
