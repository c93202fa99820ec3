/*
 * Writes debug text to standard error and reads from /proc whether the process is being traced.
 */
#include "platform/Debugger.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace platform {

void WriteToDebugger(const std::string& text)
{
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(STDERR_FILENO, data, left);
        // Output is best effort: an error drops the rest.
        if (written <= 0)
            return;
        data += written;
        left -= static_cast<size_t>(written);
    }
}

bool IsDebuggerAttached()
{
    std::ifstream status("/proc/self/status");
    const std::string field = "TracerPid:";
    for (std::string line; std::getline(status, line);) {
        // A number follows the field name; strtol skips the tab between them, and 0 means no
        // tracer.
        if (line.compare(0, field.size(), field) == 0)
            return std::strtol(line.c_str() + field.size(), nullptr, 10) != 0;
    }
    return false;
}

}
