#pragma once

#include "core/util/file/BaseFile.h"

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

    uint8_t* GetData() { return m_buffer.get(); }
    const uint8_t* GetData() const { return m_buffer.get(); }
    int32_t GetCapacity() const { return m_capacity; }

private:
    void Grow(int32_t size);

    std::unique_ptr<uint8_t[]> m_buffer;
    int32_t m_dataSize { 0 };
    int32_t m_capacity { 0 };
};
