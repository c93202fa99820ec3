/*
 * Answers questions about this process and others by reading /proc, and can end a process by its
 * id. The command line and the executable's path can each be replaced by an override, which is
 * then returned without consulting the system. FindProcessByExeName goes through the ids from
 * RunningProcessIds, and its result can be passed to KillProcess, which refuses the 0 that means
 * none was found.
 */
#include "platform/Process.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// An empty list is still an override; only nullopt means the real command line.
std::optional<std::vector<std::string>> s_argumentsOverride;
std::optional<std::string> s_executableOverride;

std::vector<uint32_t> RunningProcessIds()
{
    std::vector<uint32_t> ids;
    DIR* proc = opendir("/proc");
    if (!proc)
        return ids;
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        unsigned long id = std::strtoul(entry->d_name, &end, 10);
        // Keeps names that are numbers to the last character, so entries such as self are skipped.
        if (end != entry->d_name && *end == '\0' && id > 0 && id <= INT_MAX)
            ids.push_back(static_cast<uint32_t>(id));
    }
    closedir(proc);
    // readdir promises no order; sorting makes the lowest matching id the one that is found.
    std::sort(ids.begin(), ids.end());
    return ids;
}

}

std::vector<std::string> GetCommandLineArguments()
{
    if (s_argumentsOverride)
        return *s_argumentsOverride;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start < all.size()) {
        // Each argument ends in a zero byte: "game\0-w\0" gives "game" and "-w". Empty arguments
        // are kept, and a last one without its zero runs to the end.
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        arguments.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

void SetCommandLineOverride(std::optional<std::vector<std::string>> arguments)
{
    s_argumentsOverride = std::move(arguments);
}

std::string GetExecutablePath()
{
    if (s_executableOverride)
        return *s_executableOverride;
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "";
    // readlink adds no terminating zero, so the string is built from the length.
    return std::string(path, static_cast<size_t>(length));
}

void SetExecutablePathOverride(std::optional<std::string> path)
{
    s_executableOverride = std::move(path);
}

uint32_t FindProcessByExeName(const std::string& path)
{
    struct stat target {};
    // Stops early when the path names no regular file, since there is nothing to compare with.
    if (stat(ToNativePath(path).c_str(), &target) != 0 || !S_ISREG(target.st_mode))
        return 0;
    uint32_t self = static_cast<uint32_t>(getpid());
    for (uint32_t id : RunningProcessIds()) {
        if (id == self)
            continue;
        // Follows the link to the file the process runs: same device and inode is the same file.
        struct stat running {};
        std::string link = "/proc/" + std::to_string(id) + "/exe";
        // A process that has ended since the listing, or whose link may not be read, fails stat
        // and is passed over.
        if (stat(link.c_str(), &running) == 0 && running.st_dev == target.st_dev && running.st_ino == target.st_ino)
            return id;
    }
    return 0;
}

bool KillProcess(uint32_t processId)
{
    // Ids beyond the signed range would name process groups.
    if (processId == 0 || processId > INT_MAX)
        return false;
    // True means that the signal was sent; the process may still exist for a moment afterwards.
    return kill(static_cast<pid_t>(processId), SIGKILL) == 0;
}

}
