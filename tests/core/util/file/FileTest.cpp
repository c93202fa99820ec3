/*
 * Exercises files on a real disk and the rewriting of resource paths into the form the program
 * uses. The file tests work in temporary folders and check several failures by their log lines as
 * well as by their results. The path tests cover both the rewritten form and the refusal of paths
 * that climb out of their root; paths in a registered native folder keep their spelling.
 */
#include "core/app/ResourcePath.h"
#include "core/util/file/File.h"
#include "core/util/file/StreamOperators.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(File, OpenModes)
{
    TempFolder folder;
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    File file;
    // A failed Open is a plain answer and logs nothing, unlike the constructor, which logs an
    // error for a file it can't open.
    EXPECT_FALSE(file.Open(folder / "missing.bin", File::kModeRead));
    EXPECT_TRUE(capture->GetEntries().empty());

    ASSERT_TRUE(file.Open(folder / "created.bin", File::kModeOpenAlways));
    EXPECT_EQ(file.Write("12345", 5), 5);
    EXPECT_TRUE(file.Close());

    // The second open finds the file and must keep its five bytes, while kModeCreate further down
    // empties it.
    ASSERT_TRUE(file.Open(folder / "created.bin", File::kModeOpenAlways));
    EXPECT_EQ(file.GetSize(), 5);
    file.Seek(0, BaseFile::kSeekEnd);
    file.Write("6", 1);
    file.Close();
    EXPECT_EQ(folder.ReadFile("created.bin"), "123456");

    ASSERT_TRUE(file.Open(folder / "created.bin", File::kModeCreate));
    EXPECT_EQ(file.GetSize(), 0);
    file.Close();
    EXPECT_EQ(folder.ReadFile("created.bin"), "");
}

TEST(File, CreatedFilesAreForTheOwnerOnly)
{
    TempFolder folder;
    File file(folder / "private.txt", File::kModeCreate);
    ASSERT_TRUE(file.IsOpen());
    struct stat info {};
    ASSERT_EQ(stat((folder / "private.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(File, StreamsValuesThroughTheDisk)
{
    TempFolder folder;
    // The switch is shared by all files, so it is set here rather than left as an earlier test had
    // it.
    BaseFile::ShortStringLengths = true;
    {
        // The block ends the writer's life before the file is opened for reading.
        File out(folder / "values.bin", File::kModeCreate);
        out << int32_t(123456) << std::string("text") << int64_t(-9);
    }
    File in(folder / "values.bin", File::kModeRead);
    int32_t number = 0;
    std::string text;
    int64_t big = 0;
    in >> number >> text >> big;
    EXPECT_EQ(number, 123456);
    EXPECT_EQ(text, "text");
    EXPECT_EQ(big, -9);
    EXPECT_TRUE(in.IsEOF());
    EXPECT_EQ(in.GetFileName(), folder / "values.bin");
}

TEST(File, MisuseOfAClosedFileIsLoggedAndFails)
{
    TempFolder folder;
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    File missing(folder / "nothing.bin", File::kModeRead);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_TRUE(capture->ContainsAtLevel("Failed to open file \"" + (folder / "nothing.bin") + "\".", LogLevelError.value));

    // After the first Close each call must fail with its own neutral value and still name the file
    // in the log, so the name has to outlive the close.
    File file(folder / "once.bin", File::kModeCreate);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.Close());
    char buffer[2];
    EXPECT_EQ(file.Read(buffer, 2), 0);
    EXPECT_EQ(file.Write("a", 1), 0);
    EXPECT_EQ(file.Seek(0, BaseFile::kSeekBegin), BaseFile::kSeekFailed);
    std::string quoted = "\"" + (folder / "once.bin") + "\"";
    for (const std::string& text : { "Trying to close file " + quoted + " that is not opened.",
             "Trying to read from file " + quoted + " that is not opened.", "Trying to write to file " + quoted + " that is not opened.",
             "Trying to seek on file " + quoted + " that is not opened." })
        EXPECT_TRUE(capture->ContainsAtLevel(text, LogLevelError.value)) << text;
}

TEST(File, AFolderIsNotAFile)
{
    TempFolder folder;
    File file;
    EXPECT_FALSE(file.Open(folder.Path(), File::kModeRead));
}

struct ResourcePathCase {
    const char* given;
    const char* expected;
};

TEST(ResourcePath, LowerCasesAndRootsUnderTheDataFolder)
{
    // Both kinds of slash become backslashes and letters turn lower case, Cyrillic ones included.
    // A leading separator stands for the data folder, so "/a" would start with "data\a", while
    // "Textures/A.png" gets no prefix. Dots that stay within the root are kept, not resolved.
    const ResourcePathCase cases[] = {
        { "\\Sound\\Click.OGG", "data\\sound\\click.ogg" },
        { "/-gui/infoscreen.xml", "data\\-gui\\infoscreen.xml" },
        { "Textures/A.png", "textures\\a.png" },
        { "", "" },
        { "\xC0\xC1/\xA8.txt", "\xE0\xE1\\\xB8.txt" },
        { "/-gui/fonts/../art/a.png", "data\\-gui\\fonts\\..\\art\\a.png" },
        { "/a/./../b.png", "data\\a\\.\\..\\b.png" },
        { "a..b/c", "a..b\\c" },
    };
    for (const ResourcePathCase& c : cases)
        EXPECT_EQ(MakeResourcePath(c.given), c.expected) << c.given;
}

TEST(ResourcePath, LeavingTheDataFolderIsRefused)
{
    IntrusivePtr<LogCapture> log = LogCapture::AttachToMainLog();
    // Each path climbs above its root at some point: in "/a/../../b" the depth goes 1, 0, -1.
    const char* const paths[] = { "/../config.xml", "\\-gui\\..\\..\\..\\etc\\passwd", "../x", "a/../../x",
        "/a/../../b" };
    for (const char* path : paths) {
        EXPECT_EQ(MakeResourcePath(path), "") << path;
        EXPECT_TRUE(log->ContainsAtLevel("Resource path refused", LogLevelWarning.value)) << path;
    }
    TempFolder folder;
    // A path in the temporary folder comes back unchanged, dots included, unless it climbs out of
    // that folder.
    EXPECT_EQ(MakeResourcePath(folder / "a/../b"), folder / "a/../b");
    EXPECT_EQ(MakeResourcePath(folder / "../b"), "");
}

TEST(ResourcePath, NativeFoldersAreUsedAsTheyAre)
{
    RegisterNativeFolder("/Home/Player/.local/share/kelvad/tarvex");
    // Capitals and slashes must survive here, as they are part of the name on a case-sensitive
    // disk.
    EXPECT_EQ(MakeResourcePath("/Home/Player/.local/share/kelvad/tarvex/Config.xml"), "/Home/Player/.local/share/kelvad/tarvex/Config.xml");
    EXPECT_EQ(MakeResourcePath("/Home/Other/x"), "data\\home\\other\\x");
}

}
