/*
 * Starts xdg-open for a target as a child process and remembers its id, so that later calls can
 * collect the children that have ended. An override, when set, takes the target instead and
 * nothing is spawned.
 */
#include "platform/Shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <utility>
#include <vector>

extern char** environ;

namespace platform {

namespace {

std::vector<pid_t> s_openers;
std::function<bool(const std::string&)> s_openerOverride;

// Openers finish on their own; collect the ones that have, so none stays a zombie for long.
void ReapFinishedOpeners()
{
    // waitpid with WNOHANG returns 0 while the child still runs, which keeps it listed; its id or
    // -1 drops it.
    std::erase_if(s_openers, [](pid_t opener) { return waitpid(opener, nullptr, WNOHANG) != 0; });
}

}

void SetDesktopOpenerOverride(std::function<bool(const std::string&)> opener)
{
    s_openerOverride = std::move(opener);
}

bool OpenWithDesktop(const std::string& target)
{
    if (s_openerOverride)
        return s_openerOverride(target);
    ReapFinishedOpeners();
    std::string program = "xdg-open";
    std::string argument = target;
    char* arguments[] = { program.data(), argument.data(), nullptr };
    pid_t opener = 0;
    if (posix_spawnp(&opener, program.c_str(), nullptr, nullptr, arguments, environ) != 0)
        return false;
    s_openers.push_back(opener);
    return true;
}

}
