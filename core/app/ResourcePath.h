#pragma once

#include <string>

// The data folder: root of every resource path.
inline constexpr const char* kDataFolder = "data\\";

// Lower-cases a resource path, puts a leading separator under the data folder and uses "\" separators.
// Empty, with a log line, when its ".." components would leave the data folder (or where it starts).
// A path under a registered native folder (the storage folder, for one) is left as it is.
std::string MakeResourcePath(const std::string& path);

// Absolute folders of the file system whose paths are used as they are, not as resource paths.
void RegisterNativeFolder(const std::string& folder);
bool IsUnderNativeFolder(const std::string& path);
