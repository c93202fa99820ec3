/*
 * Tells what a path is, lists and creates folders, and finds the user's data folder. Paths from
 * callers are turned into native ones before the system sees them. Folder tests rest on stat,
 * which follows links.
 */
#include "platform/Folders.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr mode_t kCreatedFolderMode = 0700;

bool IsFolder(const std::string& nativePath)
{
    struct stat info {};
    return stat(nativePath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// HOME wins when it is absolute; otherwise the password entry of the real user id is asked. A
// relative folder is refused from both, and the result is then empty.
std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    passwd entry {};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return "";
}

}

PathType GetPathType(const std::string& path)
{
    struct stat info {};
    if (stat(ToNativePath(path).c_str(), &info) != 0)
        return PathType::Missing;
    return S_ISDIR(info.st_mode) ? PathType::Folder : PathType::File;
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries)
{
    entries.clear();
    std::string native = ToNativePath(path);
    DIR* folder = opendir(native.c_str());
    if (!folder)
        return false;
    // Only readdir's own failure counts: a link that leads nowhere leaves its stat's error behind.
    int error = 0;
    while (true) {
        // readdir returns null both at the end and on failure; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        dirent* entry = readdir(folder);
        if (!entry) {
            error = errno;
            break;
        }
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        // A link's own type says nothing of its target, and some file systems report no type, so
        // these entries cost an extra stat.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
            isFolder = IsFolder(native + "/" + name);
        entries.push_back({ name, isFolder });
    }
    closedir(folder);
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    // closedir and the sort may have changed errno, so the value from readdir is put back for the
    // caller.
    errno = error;
    return error == 0;
}

bool CreateFolder(const std::string& path)
{
    std::string native = ToNativePath(path);
    if (mkdir(native.c_str(), kCreatedFolderMode) == 0)
        return true;
    // EEXIST also comes up when a plain file has the name, so the path must prove to be a folder.
    // A missing parent is a failure, as mkdir makes one level only.
    return errno == EEXIST && IsFolder(native);
}

std::string GetUserDataFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // The base directory rules ignore relative values.
    std::string folder = dataHome && dataHome[0] == '/' ? dataHome : HomeFolder();
    if (folder.empty())
        return "";
    // Only the home folder needs the suffix; XDG_DATA_HOME already names the data folder itself.
    if (!(dataHome && dataHome[0] == '/'))
        folder += "/.local/share";
    // "/srv/data//" becomes "/srv/data", while a lone "/" stays.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

}
