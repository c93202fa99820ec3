#pragma once

#include <string>

namespace platform {

// Starts the program at an absolute path with no arguments, without a shell, and leaves it running
// on its own. Returns the new process's id, or -1 (a relative path is refused).
int StartProgram(const std::string& absolutePath);

}
