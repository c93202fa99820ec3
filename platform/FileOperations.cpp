/*
 * Removes, replaces and resolves paths with POSIX calls; each path passed in goes through
 * ToNativePath first.
 */
#include "platform/FileOperations.h"

#include "platform/FileSystem.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace platform {

bool RemoveFile(const std::string& path)
{
    return unlink(ToNativePath(path).c_str()) == 0;
}

bool ReplaceFile(const std::string& source, const std::string& target)
{
    // rename swaps the name atomically, but fails when the two paths lie on different file
    // systems.
    return std::rename(ToNativePath(source).c_str(), ToNativePath(target).c_str()) == 0;
}

std::string GetAbsolutePath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!realpath(ToNativePath(path).c_str(), resolved))
        return "";
    return resolved;
}

std::string GetWorkingFolder()
{
    char folder[PATH_MAX];
    if (!getcwd(folder, sizeof folder))
        return "";
    return folder;
}

}
