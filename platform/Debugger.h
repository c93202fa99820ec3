#pragma once

#include <string>

namespace platform {

// The system debugger's output: standard error.
void WriteToDebugger(const std::string& text);

}
