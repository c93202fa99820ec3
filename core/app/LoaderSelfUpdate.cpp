/*
 * Renames each file in the program's folder that carries the update suffix over its target, after
 * ending a process found under the target's name. It stops at the first failure, so files not yet
 * reached keep their suffix and can be picked up by a later start. The result tells the caller
 * whether the loader itself was replaced.
 */
#include "core/app/LoaderSelfUpdate.h"

#include "core/app/CommandLine.h"
#include "core/log/LogLine.h"
#include "core/util/TextCase.h"
#include "core/util/file/dir/Directory.h"
#include "platform/FileOperations.h"
#include "platform/MessageBox.h"
#include "platform/MonotonicClock.h"
#include "platform/Process.h"
#include "platform/SystemInfo.h"

#include <string>
#include <vector>

namespace {

void ShowReplaceError(const std::string& target, int error)
{
    platform::ShowMessageBox("Loader self-update error",
        "Cannot replace file \"" + target + "\": " + platform::DescribeSystemError(error)
            + ".\nPlease check that file and its folder, then start the game again.",
        platform::MessageBoxIcon::Error);
}

}

SelfUpdateResult LoaderSelfUpdate()
{
    std::vector<std::string> files;
    CollectFiles(GetExecutableFolder(), kSelfUpdateSuffix, files, true);

    bool loaderReplaced = false;
    bool waited = false;
    for (const std::string& file : files) {
        // "tarvex.exe-" gives the target "tarvex.exe".
        std::string target = file.substr(0, file.size() - std::string(kSelfUpdateSuffix).size());
        if (uint32_t running = platform::FindProcessByExeName(target))
            platform::KillProcess(running);
        // One wait of 3000 ms before the first rename serves the whole batch, so more files do not
        // lengthen the start; with no files there is no wait.
        if (!waited) {
            platform::SleepMilliseconds(kSelfUpdateWaitMs);
            waited = true;
        }
        // The rename puts the new file in place in one step; the old one is never deleted first.
        bool replaced = platform::ReplaceFile(file, target);
        // Read directly after the rename, before logging can make system calls that change the
        // last error.
        int error = replaced ? 0 : platform::GetLastSystemError();
        LogLine(LogLevelInfo) << "Renaming: " << file << " => " << target << ", result: " << (replaced ? 0 : -1) << " err:" << error;
        if (!replaced) {
            ShowReplaceError(target, error);
            return SelfUpdateResult::Failed;
        }
        // The target is lowered first, so kLoaderExecutableName must itself stay in lower case to
        // match.
        if (ToLower(target).find(kLoaderExecutableName) != std::string::npos) {
            LogLine(LogLevelWarning) << "Loader updated: need restart.";
            loaderReplaced = true;
        }
    }
    return loaderReplaced ? SelfUpdateResult::LoaderReplaced : SelfUpdateResult::Done;
}
