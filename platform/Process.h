#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The process's command line, the program's name first.
std::vector<std::string> GetCommandLineArguments();
// Tests set the command line here; nullopt returns to the real one.
void SetCommandLineOverride(std::optional<std::vector<std::string>> arguments);

// The absolute path of the running executable; empty when the system does not tell.
std::string GetExecutablePath();
void SetExecutablePathOverride(std::optional<std::string> path);

// The first other running process (by ascending id) whose executable is exactly the file at path
// (the same file, not merely the same name); 0 when there is none.
uint32_t FindProcessByExeName(const std::string& path);

// Ends the process at once; false for 0 or when it cannot be ended.
bool KillProcess(uint32_t processId);

}
