/*
 * Saves a file from different starting situations and checks that the outcome is either the
 * complete new text or the untouched old one. The save goes through a neighbouring file with
 * ".tmp" added to its name, which then takes the target's place, so the table varies what lies at
 * both names. Each case prepares its own folder, runs one save and is judged by the result, the
 * contents, the log and what is left beside the file.
 */
#include "core/util/file/ReplaceFileContents.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

// What is beside the file before the save, what the save leaves, and the line of a failed one.
TEST(ReplaceFileContents, LeavesTheNewFileOrTheOldOneAndNothingBeside)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const TempFolder&)> prepare;
        bool saved;
        const char* error;
    };
    const Case cases[] = {
        { "no file yet", [](const TempFolder&) {}, true, "" },
        { "an old file", [](const TempFolder& folder) { folder.WriteFile("settings.cfg", "old"); }, true, "" },
        { "a temporary file left by a crash",
            [](const TempFolder& folder) {
                folder.WriteFile("settings.cfg", "old");
                folder.WriteFile("settings.cfg.tmp", "half of a lost save");
            },
            true, "" },
        // The link is removed, not written through.
        { "a link in the temporary file's place",
            [](const TempFolder& folder) {
                folder.WriteFile("settings.cfg", "old");
                folder.WriteFile("elsewhere.txt", "not ours");
                fs::create_symlink(folder / "elsewhere.txt", folder / "settings.cfg.tmp");
            },
            true, "" },
        { "a folder in the temporary file's place",
            [](const TempFolder& folder) {
                folder.WriteFile("settings.cfg", "old");
                fs::create_directory(folder / "settings.cfg.tmp");
            },
            false, "Failed to create file \"" },
        { "a folder in the file's place",
            [](const TempFolder& folder) {
                // A file can't take the place of a folder, so here the temporary file can be
                // written and only the last step fails; it must then be removed again.
                fs::create_directory(folder / "settings.cfg");
                folder.WriteFile("settings.cfg/old", "old");
            },
            false, "Failed to replace file \"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        c.prepare(folder);
        // Both facts are noted before the save, as they decide what may exist after it.
        const bool hadOld = fs::exists(folder / "settings.cfg");
        const bool hadTemporaryFolder = fs::is_directory(folder / "settings.cfg.tmp");
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();

        EXPECT_EQ(ReplaceFileContents(folder / "settings.cfg", "new"), c.saved);
        if (c.saved) {
            EXPECT_EQ(folder.ReadFile("settings.cfg"), "new");
            // The comparison is exact: the group and others get no rights at all.
            EXPECT_EQ(fs::status(folder / "settings.cfg").permissions(), fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_TRUE(capture->GetEntries().empty()) << capture->AllText();
        } else {
            EXPECT_TRUE(capture->ContainsAtLevel(c.error, LogLevelError.value)) << capture->AllText();
            // Where the target is a folder, the old text is in the file inside it.
            const std::string kept = fs::is_directory(folder / "settings.cfg") ? "settings.cfg/old" : "settings.cfg";
            EXPECT_EQ(folder.ReadFile(kept), "old");
        }
        EXPECT_EQ(fs::exists(folder / "settings.cfg"), c.saved || hadOld);
        // symlink_status does not follow links, so a leftover link would be noticed even with its
        // target gone. Only a folder that blocked the save may remain.
        EXPECT_EQ(fs::exists(fs::symlink_status(folder / "settings.cfg.tmp")), hadTemporaryFolder);
        if (fs::exists(folder / "elsewhere.txt")) {
            EXPECT_EQ(folder.ReadFile("elsewhere.txt"), "not ours");
        }
    }
}

}
