/*
 * Puts the stream interface on a system file handle. Open must succeed before reading, writing or
 * seeking; otherwise those calls log an error and move nothing. The position is tracked here
 * beside the system's own file pointer, so each method changes it only by what the system reports
 * as done.
 */
#include "core/util/file/File.h"

#include "core/app/ResourcePath.h"
#include "core/log/Error.h"
#include "core/log/LogLine.h"
#include "core/util/xml/TextHelpers.h"
#include "platform/FileSystem.h"
#include "platform/SystemInfo.h"

#include <limits>

File::File(const std::string& path, int32_t mode)
{
    // A constructor returns no result, so the caller learns of a failure through IsOpen.
    if (!Open(path, mode))
        LogLine(LogLevelError) << "Failed to open file " << Quoted(path) << ".";
}

File::~File()
{
    // Tested first, because Close logs an error for a stream that is not open.
    if (m_open)
        Close();
}

bool File::Open(const std::string& path, int32_t mode)
{
    if (m_open)
        Close();
    // Set before the attempt, so GetFileName and later errors name this path even when opening
    // fails.
    m_path = MakeResourcePath(path);
    int handle = platform::kInvalidFile;
    if (mode == kModeRead) {
        handle = platform::OpenFile(m_path, platform::FileOpenMode::Read);
    } else if (mode == kModeCreate) {
        handle = platform::OpenFile(m_path, platform::FileOpenMode::WriteTruncate);
    } else if (mode == kModeOpenAlways || mode == 3) {
        handle = platform::OpenFile(m_path, platform::FileOpenMode::WriteOpenOrCreate);
        if (handle == platform::kInvalidFile)
            handle = platform::OpenFile(m_path, platform::FileOpenMode::WriteTruncate);
    }
    if (handle == platform::kInvalidFile)
        return false;

    int64_t size = platform::GetFileSize(handle);
    // Sizes and positions are 32-bit, so a file over 2147483647 bytes is refused.
    if (size < 0 || size > std::numeric_limits<int32_t>::max()) {
        // Fetched before CloseFile, which could replace the last error.
        int code = platform::GetLastSystemError();
        platform::CloseFile(handle);
        LogLine(LogLevelError) << "GetFileSize failed. " << SystemError(code);
        return false;
    }
    // Members change only after all checks, so a failed open leaves the stream closed.
    m_handle = handle;
    m_size = static_cast<int32_t>(size);
    m_position = 0;
    m_open = true;
    return true;
}

bool File::Close()
{
    if (!m_open || m_handle == platform::kInvalidFile) {
        LogLine(LogLevelError) << "Trying to close file " << Quoted(m_path) << " that is not opened.";
        return false;
    }
    // A failed close keeps the handle and the open flag, and the destructor will try again.
    if (!platform::CloseFile(m_handle))
        return false;
    m_handle = platform::kInvalidFile;
    m_open = false;
    return true;
}

int32_t File::Read(void* buffer, int32_t count)
{
    if (!m_open) {
        LogLine(LogLevelError) << "Trying to read from file " << Quoted(m_path) << " that is not opened.";
        return 0;
    }
    if (count <= 0)
        return 0;
    int64_t got = platform::ReadFile(m_handle, buffer, count);
    // End of file and a read error both come back as 0.
    if (got <= 0)
        return 0;
    m_position += static_cast<int32_t>(got);
    return static_cast<int32_t>(got);
}

int32_t File::Write(const void* data, int32_t count)
{
    if (!m_open) {
        LogLine(LogLevelError) << "Trying to write to file " << Quoted(m_path) << " that is not opened.";
        return 0;
    }
    if (count <= 0)
        return 0;
    int64_t written = platform::WriteFile(m_handle, data, count);
    if (written <= 0)
        return 0;
    // The bytes are already on their way to the file; the base method only advances the position
    // by the written count and raises the size if needed.
    return BaseFile::Write(data, static_cast<int32_t>(written));
}

int32_t File::Seek(int32_t offset, ESeekType origin)
{
    if (!m_open) {
        LogLine(LogLevelError) << "Trying to seek on file " << Quoted(m_path) << " that is not opened.";
        return kSeekFailed;
    }
    // The system pointer and the stream's position follow one rule, also from the end.
    int32_t target = SeekTarget(offset, origin);
    // The system pointer moves first, so a failure leaves the position unchanged.
    if (!platform::SeekFile(m_handle, target))
        return kSeekFailed;
    m_position = target;
    return m_position;
}
