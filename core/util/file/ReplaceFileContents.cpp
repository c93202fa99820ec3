/*
 * Replaces a file's contents through a temporary neighbour: write, sync, close, then rename. Each
 * failing step logs and returns false, and the old file is untouched until the rename.
 */
#include "core/util/file/ReplaceFileContents.h"

#include "core/app/ResourcePath.h"
#include "core/log/LogLine.h"
#include "core/util/file/File.h"
#include "core/util/xml/TextHelpers.h"
#include "platform/FileOperations.h"
#include "platform/FileSystem.h"

namespace {

constexpr const char* kTemporarySuffix = ".tmp";

}

bool ReplaceFileContents(const std::string& path, const std::string& text)
{
    const std::string temporary = path + kTemporarySuffix;
    // Clears a leftover from an interrupted run. File::Open resolves its path itself, while the
    // platform calls need it resolved here.
    platform::RemoveFile(MakeResourcePath(temporary));
    File file;
    if (!file.Open(temporary, File::kModeCreate)) {
        LogLine(LogLevelError) << "Failed to create file " << Quoted(temporary) << ".";
        return false;
    }
    const auto size = static_cast<int32_t>(text.size());
    const bool written = file.Write(text.data(), size) == size && platform::SyncFile(file.GetHandle());
    // Close comes first in the test, so the file is closed even after a failed write, before it is
    // removed.
    if (!file.Close() || !written) {
        LogLine(LogLevelError) << "Failed to write file " << Quoted(temporary) << ".";
        platform::RemoveFile(MakeResourcePath(temporary));
        return false;
    }
    if (!platform::ReplaceFile(MakeResourcePath(temporary), MakeResourcePath(path))) {
        LogLine(LogLevelError) << "Failed to replace file " << Quoted(path) << ".";
        platform::RemoveFile(MakeResourcePath(temporary));
        return false;
    }
    return true;
}
