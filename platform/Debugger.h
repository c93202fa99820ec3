#pragma once

#include <string>

namespace platform {

// The system debugger's output: standard error.
void WriteToDebugger(const std::string& text);

// Whether a debugger (any tracer of the process) is attached now.
bool IsDebuggerAttached();

}
