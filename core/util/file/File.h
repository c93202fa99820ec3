#pragma once

#include "core/util/file/BaseFile.h"

// A stream on a disk file.
class File : public BaseFile {
public:
    enum EMode : int32_t {
        kModeRead = 0,       // an existing file, for reading
        kModeCreate = 1,     // create, truncating an existing file
        kModeOpenAlways = 2, // open an existing file or create it
    };

    File() = default;
    File(const std::string& path, int32_t mode);
    ~File() override;

    virtual bool Open(const std::string& path, int32_t mode);

    bool Close() override;
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* data, int32_t count) override;
    int32_t Seek(int32_t offset, ESeekType origin) override;
    std::string GetFileName() override { return m_path; }

    int GetHandle() const { return m_handle; }

private:
    std::string m_path;
    int m_handle { -1 };
};
