/*
 * Spawns a program directly from an absolute path; the path is copied because the argument array
 * needs writable characters, and the child inherits this process's environment.
 */
#include "platform/ProgramStart.h"

#include <spawn.h>

extern char** environ;

namespace platform {

int StartProgram(const std::string& absolutePath)
{
    if (absolutePath.empty() || absolutePath[0] != '/')
        return -1;
    std::string program = absolutePath;
    char* arguments[] = { program.data(), nullptr };
    pid_t process = 0;
    if (posix_spawn(&process, program.c_str(), nullptr, nullptr, arguments, environ) != 0)
        return -1;
    return static_cast<int>(process);
}

}
