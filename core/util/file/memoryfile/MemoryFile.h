#pragma once

#include "core/util/file/BaseFile.h"

#include <cstring>
#include <memory>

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

    // Fast paths for the stream operators; anything unusual takes Write and Read.
    int32_t WriteInline(const void* data, int32_t count)
    {
        if (!m_open || count <= 0 || m_position > m_dataSize || count > m_capacity - m_position)
            return MemoryFile::Write(data, count);
        std::memcpy(m_buffer.get() + m_position, data, static_cast<size_t>(count));
        m_position += count;
        if (m_position > m_dataSize)
            m_dataSize = m_position;
        return count;
    }
    int32_t ReadInline(void* buffer, int32_t count)
    {
        if (!m_open || count <= 0 || count > m_dataSize - m_position)
            return MemoryFile::Read(buffer, count);
        std::memcpy(buffer, m_buffer.get() + m_position, static_cast<size_t>(count));
        m_position += count;
        return count;
    }

    uint8_t* GetData() { return m_buffer.get(); }
    const uint8_t* GetData() const { return m_buffer.get(); }
    int32_t GetCapacity() const { return m_capacity; }

private:
    void Grow(int32_t size);

    std::unique_ptr<uint8_t[]> m_buffer;
    int32_t m_dataSize { 0 };
    int32_t m_capacity { 0 };
};
