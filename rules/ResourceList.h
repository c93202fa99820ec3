#pragma once

#include <string>
#include <vector>

// Appends the texts of the "file" children of the list file's first element; a missing or broken file is logged
// and appends nothing.
void LoadResourceList(const std::string& path, std::vector<std::string>& list);
