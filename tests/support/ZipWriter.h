#pragma once

#include <string>
#include <utility>
#include <vector>

// A ZIP archive of stored (uncompressed) files, for tests of resource packages.
void WriteStoredZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files);
