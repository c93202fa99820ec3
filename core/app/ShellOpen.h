#pragma once

#include <string>

// Opens a web page ("http:" and "https:" addresses) in the browser or a local folder in the
// file manager. Anything else is refused with a log line.
void ShellOpen(const std::string& target);
