#pragma once

#include "core/util/file/BaseFile.h"

#include <cstring>
#include <memory>

namespace memory_detail {

// Copies of the few bytes that values and names take, done inline: a call to memcpy costs more.
inline void CopyBytes(uint8_t* target, const uint8_t* source, size_t count)
{
    constexpr size_t kWord = sizeof(uint64_t);
    if (count < kWord || count > 4 * kWord) {
        std::memcpy(target, source, count);
        return;
    }
    uint64_t words[4];
    size_t half = count > 2 * kWord ? 2 * kWord : kWord;
    std::memcpy(words, source, half);
    std::memcpy(words + 2, source + count - half, half);
    std::memcpy(target, words, half);
    std::memcpy(target + count - half, words + 2, half);
}

}

// A stream kept in a growable heap block.
class MemoryFile : public BaseFile {
public:
    explicit MemoryFile(int32_t capacity = 0);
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

    // Fast paths for the stream operators; anything unusual takes Write and Read. A closed stream has
    // no capacity and no data, so it always takes the slow path. Members are updated before the copy,
    // which may otherwise be taken to alias them.
    int32_t WriteInline(const void* data, int32_t count)
    {
        const int32_t position = m_position;
        if (count <= 0 || position > m_dataSize || count > m_capacity - position)
            return MemoryFile::Write(data, count);
        uint8_t* target = m_buffer.get() + position;
        m_position = position + count;
        if (position + count > m_dataSize)
            m_dataSize = position + count;
        memory_detail::CopyBytes(target, static_cast<const uint8_t*>(data), static_cast<size_t>(count));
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
        return m_buffer.get() + position;
    }
    // Makes room for at least capacity bytes with no spare block beyond them; the content stays.
    void Reserve(int32_t capacity);

    uint8_t* GetData() { return m_buffer.get(); }
    const uint8_t* GetData() const { return m_buffer.get(); }
    int32_t GetCapacity() const { return m_capacity; }

private:
    void Grow(int32_t size);
    void Extend(int32_t size);
    void Reallocate(int64_t capacity);

    std::unique_ptr<uint8_t[]> m_buffer;
    int32_t m_dataSize { 0 };
    int32_t m_capacity { 0 };
};
