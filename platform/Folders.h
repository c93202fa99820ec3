#pragma once

#include <string>
#include <vector>

namespace platform {

enum class PathType {
    Missing, // or not reachable; the system error tells why
    File,
    Folder,
};

// Symbolic links count as what they point to.
PathType GetPathType(const std::string& path);

struct FolderEntry {
    std::string name;
    bool isFolder { false };
};

// The entries of a folder other than "." and "..", sorted by name (byte order), so that every
// listing comes in the same order on every machine. False when the folder cannot be read.
bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries);

// Creates one folder for its owner only; an existing folder is fine.
bool CreateFolder(const std::string& path);

// The user's data folder of the XDG base directories, without a final "/"; empty when unknown.
std::string GetUserDataFolder();

}
