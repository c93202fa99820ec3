#pragma once

#include <string>

namespace platform {

bool RemoveFile(const std::string& path);

// Puts source in the place of target in one step: target is never missing, even for a moment.
bool ReplaceFile(const std::string& source, const std::string& target);

// The absolute path with links resolved; empty when the path does not exist.
std::string GetAbsolutePath(const std::string& path);

// The process's working folder, where the data folder lies; empty when it cannot be read.
std::string GetWorkingFolder();

}
