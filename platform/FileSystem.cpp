/*
 * Wraps POSIX file descriptors: OpenFile turns a path and a mode into one, the other calls work on
 * it, and CloseFile ends it. Opening, syncing, reading and writing start again when a signal
 * interrupts them. Reads and writes also go on after a short transfer until the count is reached.
 */
#include "platform/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr mode_t kCreatedFileMode = 0600;

}

std::string ToNativePath(const std::string& path)
{
    std::string native = path;
    for (char& c : native) {
        if (c == '\\')
            c = '/';
    }
    return native;
}

int OpenFile(const std::string& path, FileOpenMode mode)
{
    std::string native = ToNativePath(path);
    int flags = O_CLOEXEC;
    switch (mode) {
    case FileOpenMode::Read:
        flags |= O_RDONLY;
        break;
    case FileOpenMode::WriteTruncate:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case FileOpenMode::WriteOpenOrCreate:
        flags |= O_WRONLY | O_CREAT;
        break;
    }
    int file;
    do {
        file = ::open(native.c_str(), flags, kCreatedFileMode);
    } while (file < 0 && errno == EINTR);
    if (file < 0)
        return kInvalidFile;
    // Opening a folder read-only succeeds, so the type is checked here and a folder is refused.
    struct stat info {};
    if (fstat(file, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(file);
        // Set after the close, which may change errno itself.
        errno = EISDIR;
        return kInvalidFile;
    }
    return file;
}

bool CloseFile(int file)
{
    // Not repeated on EINTR: Linux has released the descriptor by then, and a second close could
    // hit another file's.
    return ::close(file) == 0;
}

bool SyncFile(int file)
{
    int result;
    do {
        result = ::fsync(file);
    } while (result < 0 && errno == EINTR);
    return result == 0;
}

int64_t ReadFile(int file, void* buffer, int64_t count)
{
    int64_t done = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t got = ::read(file, bytes + done, static_cast<size_t>(count - done));
        if (got < 0 && errno == EINTR)
            continue;
        // An error after some bytes gives the count so far; -1 means that nothing was read.
        if (got < 0)
            return done > 0 ? done : -1;
        // The end of the file: the result is then smaller than count, and 0 when no byte was left.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

int64_t WriteFile(int file, const void* data, int64_t count)
{
    int64_t done = 0;
    const auto* bytes = static_cast<const char*>(data);
    while (done < count) {
        // If 4 of 10 bytes are written, the next call starts at byte 4 and asks for the remaining
        // 6.
        ssize_t written = ::write(file, bytes + done, static_cast<size_t>(count - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return done > 0 ? done : -1;
        done += written;
    }
    return done;
}

bool SeekFile(int file, int64_t position)
{
    return ::lseek(file, static_cast<off_t>(position), SEEK_SET) >= 0;
}

int64_t GetFileSize(int file)
{
    struct stat info {};
    if (fstat(file, &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

}
