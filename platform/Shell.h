#pragma once

#include <functional>
#include <string>

namespace platform {

// Hands the target to the desktop's opener (xdg-open) as one argument, without a shell.
// The caller decides what may be opened.
bool OpenWithDesktop(const std::string& target);

// Tests take the targets instead of the desktop; an empty function restores the opener.
void SetDesktopOpenerOverride(std::function<bool(const std::string&)> opener);

}
