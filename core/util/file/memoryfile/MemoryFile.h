#pragma once

#include "core/util/file/BaseFile.h"

#include <cstring>
#include <string>

namespace memory_detail {

// Copies of the few bytes that values and names take, done inline: a call to memcpy costs more.
// Two overlapping words cover any count between one word and two.
template<class Word>
inline void CopyOverlapping(uint8_t* target, const uint8_t* source, size_t count)
{
    Word head;
    Word tail;
    std::memcpy(&head, source, sizeof(Word));
    std::memcpy(&tail, source + count - sizeof(Word), sizeof(Word));
    std::memcpy(target, &head, sizeof(Word));
    std::memcpy(target + count - sizeof(Word), &tail, sizeof(Word));
}

struct DoubleWord {
    uint64_t low;
    uint64_t high;
};

inline void CopyBytes(uint8_t* target, const uint8_t* source, size_t count)
{
    if (count >= sizeof(uint64_t) && count <= sizeof(DoubleWord))
        CopyOverlapping<uint64_t>(target, source, count);
    else if (count > sizeof(DoubleWord) && count <= 2 * sizeof(DoubleWord))
        CopyOverlapping<DoubleWord>(target, source, count);
    else
        std::memcpy(target, source, count);
}

}

// A stream kept in a growable heap block.
class MemoryFile : public BaseFile {
public:
    explicit MemoryFile(int32_t capacity = 0);
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile() override;

    virtual void Open();
    virtual int32_t WriteTo(BaseFile& target);
    virtual void ReadFrom(BaseFile& source, int32_t count);

    bool Close() override;
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* data, int32_t count) override;
    int32_t Seek(int32_t offset, ESeekType origin) override;
    int32_t GetSize() override { return m_dataSize; }
    void SetSize(int32_t size) override;
    // A stream read from a file keeps the file's name for the reports of its readers.
    std::string GetFileName() override { return m_fileName; }
    void SetFileName(const std::string& name) { m_fileName = name; }
    MemoryFile* AsMemoryFile() override { return this; }

    // Fast paths for the stream operators; anything unusual takes Write and Read. A closed stream has
    // no capacity and no data, so it always takes the slow path. Members are stored after the copy, so
    // that the next operator finds them in registers rather than reloading them behind the copied bytes.
    int32_t WriteInline(const void* data, int32_t count)
    {
        const int32_t position = m_position;
        const int32_t size = m_dataSize;
        if (count <= 0 || position > size || count > m_capacity - position)
            return MemoryFile::Write(data, count);
        memory_detail::CopyBytes(m_data + position, static_cast<const uint8_t*>(data), static_cast<size_t>(count));
        m_position = position + count;
        m_dataSize = position + count > size ? position + count : size;
        return count;
    }
    int32_t ReadInline(void* buffer, int32_t count)
    {
        const uint8_t* source = ReadSpan(count);
        if (!source)
            return MemoryFile::Read(buffer, count);
        memory_detail::CopyBytes(static_cast<uint8_t*>(buffer), source, static_cast<size_t>(count));
        return count;
    }
    // The next count bytes in place, consumed; null when they are not all there.
    const uint8_t* ReadSpan(int32_t count)
    {
        const int32_t position = m_position;
        if (count <= 0 || count > m_dataSize - position)
            return nullptr;
        m_position = position + count;
        return m_data + position;
    }
    // Room for the next count bytes within the capacity, taken into the content; null when they do not fit.
    uint8_t* WriteSpan(int32_t count)
    {
        const int32_t position = m_position;
        if (count <= 0 || position > m_dataSize || count > m_capacity - position)
            return nullptr;
        m_position = position + count;
        if (position + count > m_dataSize)
            m_dataSize = position + count;
        return m_data + position;
    }
    // The count of bytes after the position.
    int32_t Available() const { return m_dataSize > m_position ? m_dataSize - m_position : 0; }
    // Makes room for at least capacity bytes with no spare block beyond them; the content stays.
    void Reserve(int32_t capacity);
    // The content becomes a copy of the bytes, read from the start and not overrun; a block large enough is kept.
    void Assign(const uint8_t* data, int32_t size);

    uint8_t* GetData() { return m_data; }
    const uint8_t* GetData() const { return m_data; }
    int32_t GetCapacity() const { return m_capacity; }

private:
    void Grow(int32_t size);
    void Extend(int32_t size);
    void Reallocate(int64_t capacity);
    void FreeBlock();

    // A reserve this small is kept in the object: a received frame's payload needs no block of its own.
    static constexpr int32_t kInlineCapacity = 32;

    uint8_t* m_data { nullptr };
    int32_t m_dataSize { 0 };
    int32_t m_capacity { 0 };
    uint8_t m_inline[kInlineCapacity];
    std::string m_fileName;
};
