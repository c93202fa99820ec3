#pragma once

#include "core/object/BaseCounted.h"

#include <cstdint>
#include <string>

class MemoryFile;

// A byte stream with a position, a size, an open flag and an overrun flag.
class BaseFile : public Counted {
public:
    enum ESeekType : int32_t {
        kSeekCurrent = 0,
        kSeekBegin = 1,
        kSeekEnd = 2,
    };

    static constexpr int32_t kSeekFailed = 2147483647;

    // String lengths on streams: 2 bytes when set, else 4. Start-up sets it first thing.
    static inline bool ShortStringLengths { false };
    static inline int32_t MaxStringLength { 10000 };

    virtual bool Close();
    virtual int32_t Read(void* buffer, int32_t count);
    virtual int32_t Write(const void* data, int32_t count);
    virtual int32_t Seek(int32_t offset, ESeekType origin);
    virtual bool IsEOF();
    virtual int32_t GetSize();
    virtual void SetSize(int32_t size);
    virtual std::string GetFileName();
    // The stream as a memory stream, which readers may read in place; null for any other stream.
    virtual MemoryFile* AsMemoryFile() { return nullptr; }

    int32_t GetPosition() const { return m_position; }
    bool IsOpen() const { return m_open; }
    bool HasOverrun() const { return m_overrun; }

protected:
    int32_t SeekTarget(int32_t offset, ESeekType origin);

    int32_t m_position { 0 };
    int32_t m_size { 0 };
    bool m_overrun { false };
    bool m_open { false };
};
