/*
 * Keeps a stream in memory, with m_data null, pointing at m_inline or owning a heap block. Write
 * goes through Extend and Grow when the content must get longer, and each change of storage ends
 * in Reallocate. Reserve and Assign ask for exact sizes instead, so they alone can ask for few
 * enough bytes to use m_inline. Any growth may move the content, so pointers from GetData or the
 * spans do not outlive it.
 */
#include "core/util/file/memoryfile/MemoryFile.h"

#include "core/log/LogLine.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr int32_t kMinimumGrowth = 256;
constexpr int32_t kCopyChunk = 16384;

void LogNotOpened(const char* text, const std::source_location& location = std::source_location::current())
{
    std::lock_guard lock(GlobalLog::Instance()->GetLock());
    IntrusivePtr<Log> log = GlobalLog::Instance()->GetLog();
    LogSection section(log, SourceSectionName(location), "", true);
    *log << LogLevelError << text << EndLine;
}

}

MemoryFile::MemoryFile(int32_t capacity)
{
    Open();
    // The reserved block holds no content yet, so it is not cleared.
    if (capacity > 0)
        Grow(capacity);
}

MemoryFile::~MemoryFile()
{
    if (m_open)
        Close();
    FreeBlock();
}

void MemoryFile::Open()
{
    // Opening again drops the old content and its block.
    if (m_open)
        Close();
    m_position = 0;
    m_open = true;
}

bool MemoryFile::Close()
{
    if (!m_open) {
        LogNotOpened("Trying to close memory file that is not opened.");
        return false;
    }
    FreeBlock();
    m_dataSize = 0;
    m_capacity = 0;
    m_position = 0;
    m_open = false;
    return true;
}

// Adds a fifth of the size, but at least 256 bytes, so that a run of small writes does not
// reallocate each time: 1000 becomes 1256, 10000 becomes 12000. The sum is 64-bit because it can
// pass the int32_t range.
void MemoryFile::Grow(int32_t size)
{
    Reallocate(static_cast<int64_t>(size) + std::max(size / 5, kMinimumGrowth));
}

void MemoryFile::Reserve(int32_t capacity)
{
    if (m_open && capacity > m_capacity)
        Reallocate(capacity);
}

void MemoryFile::Assign(const uint8_t* data, int32_t size)
{
    if (!m_open)
        Open();
    m_overrun = false;
    m_position = 0;
    // Zeroed before Reallocate, which would otherwise copy the old content into the new block.
    m_dataSize = 0;
    if (size <= 0)
        return;
    if (size > m_capacity)
        Reallocate(size);
    memory_detail::CopyBytes(m_data, data, static_cast<size_t>(size));
    m_dataSize = size;
}

void MemoryFile::Reallocate(int64_t capacity)
{
    capacity = std::min<int64_t>(capacity, std::numeric_limits<int32_t>::max());
    // Content already in m_inline stays where it is, so only the capacity changes. A heap block is
    // never swapped back for m_inline.
    if (capacity <= kInlineCapacity && (m_data == nullptr || m_data == m_inline)) {
        m_data = m_inline;
        m_capacity = static_cast<int32_t>(capacity);
        return;
    }
    auto* block = new uint8_t[static_cast<size_t>(capacity)];
    if (m_dataSize > 0)
        std::memcpy(block, m_data, static_cast<size_t>(m_dataSize));
    // The old block goes only after the new one is allocated and filled; if new throws, the file
    // is unchanged.
    FreeBlock();
    m_data = block;
    m_capacity = static_cast<int32_t>(capacity);
}

// Leaves m_capacity and m_dataSize as they were; the caller must set them to match.
void MemoryFile::FreeBlock()
{
    if (m_data != m_inline)
        delete[] m_data;
    m_data = nullptr;
}

void MemoryFile::SetSize(int32_t size)
{
    if (size < 0)
        return;
    // The first test keeps a call with an unchanged size from reallocating when Assign left no
    // spare room.
    if (size > m_dataSize && size >= m_capacity)
        Grow(size);
    // Bytes that come into the content are zero, never what an earlier, longer content left.
    if (size > m_dataSize)
        std::memset(m_data + m_dataSize, 0, static_cast<size_t>(size - m_dataSize));
    m_dataSize = size;
    if (m_position > size)
        m_position = size;
}

// Takes the new end of the content, before Write copies its bytes. With 10 bytes of content and
// the position at 15, writing 4 bytes zeroes bytes 10 to 14 and makes the size 19.
void MemoryFile::Extend(int32_t size)
{
    if (size >= m_capacity)
        Grow(size);
    // Only a gap before the position is zeroed; the written bytes cover the rest.
    if (m_position > m_dataSize)
        std::memset(m_data + m_dataSize, 0, static_cast<size_t>(m_position - m_dataSize));
    m_dataSize = size;
}

int32_t MemoryFile::Read(void* buffer, int32_t count)
{
    if (!m_open) {
        LogNotOpened("Trying to read from memory file that is not opened.");
        return 0;
    }
    if (count <= 0)
        return 0;
    // A position past the end counts as nothing left, not as a negative count.
    int32_t remaining = std::max(m_dataSize - m_position, 0);
    if (count > remaining) {
        m_overrun = true;
        LogLine(LogLevelWarning) << "Trying to read data out file bounds.";
        count = remaining;
    }
    if (count == 0)
        return 0;
    std::memcpy(buffer, m_data + m_position, static_cast<size_t>(count));
    m_position += count;
    return count;
}

int32_t MemoryFile::Write(const void* data, int32_t count)
{
    if (!m_open) {
        LogNotOpened("Trying to write to memory file that is not opened.");
        return 0;
    }
    if (count <= 0)
        return 0;
    // Compared by subtraction, since m_position + count could itself overflow.
    if (count > std::numeric_limits<int32_t>::max() - m_position) {
        LogLine(LogLevelError) << "Memory file cannot grow past 2 GiB.";
        return 0;
    }
    if (m_position + count > m_dataSize)
        Extend(m_position + count);
    std::memcpy(m_data + m_position, data, static_cast<size_t>(count));
    m_position += count;
    return count;
}

int32_t MemoryFile::Seek(int32_t offset, ESeekType origin)
{
    if (!m_open) {
        LogNotOpened("Trying to seek on memory file that is not opened.");
        return 0;
    }
    return BaseFile::Seek(offset, origin);
}

// Appends the whole content to the target, whatever this file's position, which does not move.
int32_t MemoryFile::WriteTo(BaseFile& target)
{
    target.Seek(0, kSeekEnd);
    return target.Write(m_data, m_dataSize);
}

// Writes at the current position, in pieces: 40000 bytes arrive as 16384, 16384 and 7232. A source
// that ends early just ends the copy.
void MemoryFile::ReadFrom(BaseFile& source, int32_t count)
{
    uint8_t chunk[kCopyChunk];
    while (count > 0) {
        int32_t got = source.Read(chunk, std::min(count, kCopyChunk));
        if (got <= 0)
            return;
        Write(chunk, got);
        count -= got;
    }
}
