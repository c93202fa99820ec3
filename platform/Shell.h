#pragma once

#include <string>

namespace platform {

// Hands the target to the desktop's opener (xdg-open) as one argument, without a shell.
// The caller decides what may be opened.
bool OpenWithDesktop(const std::string& target);

}
