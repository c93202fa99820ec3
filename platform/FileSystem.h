#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class FileOpenMode {
    Read,              // an existing file
    WriteTruncate,     // create, or truncate an existing file
    WriteOpenOrCreate, // open an existing file, else create it
};

inline constexpr int kInvalidFile = -1;

// Paths keep "\" separators inside the program; the file system sees "/".
std::string ToNativePath(const std::string& path);

// Files the program creates are readable and writable by their owner only.
int OpenFile(const std::string& path, FileOpenMode mode);
bool CloseFile(int file);
// Waits until the file's bytes are on the disk.
bool SyncFile(int file);
int64_t ReadFile(int file, void* buffer, int64_t count);
int64_t WriteFile(int file, const void* data, int64_t count);
bool SeekFile(int file, int64_t position);
int64_t GetFileSize(int file);

}
