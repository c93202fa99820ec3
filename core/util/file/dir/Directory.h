#pragma once

#include "core/object/BaseCounted.h"

#include <cstdint>
#include <source_location>
#include <string>
#include <vector>

// The listing of one folder.
class BaseDirectory : public Counted {
public:
    enum EEntryType : int32_t {
        kEntryFile = 0,
        kEntryFolder = 1,
        kEntryNone = 2, // the listing is not open or has no current entry
    };

    ~BaseDirectory() override = default;

    virtual bool Open(const std::string& path);
    virtual bool Close();
    virtual bool FindFirstEntry() = 0;
    virtual bool FindNextEntry() = 0;
    virtual EEntryType GetEntryType() = 0;
    virtual std::string GetEntryName() = 0;
    virtual std::string GetEntryFullName() = 0;

    bool IsOpen() const { return m_open; }
    const std::string& GetPath() const { return m_path; }

protected:
    bool m_open { false };
    std::string m_path;
};

// A folder of the file system. A search lists the entries sorted by name.
class Directory : public BaseDirectory {
public:
    Directory() = default;
    explicit Directory(const std::string& path);
    ~Directory() override;

    bool Open(const std::string& path) override;
    bool Close() override;
    bool FindFirstEntry() override;
    bool FindNextEntry() override;
    EEntryType GetEntryType() override;
    std::string GetEntryName() override;
    std::string GetEntryFullName() override;

private:
    bool HasCurrentEntry(const std::source_location& location = std::source_location::current());
    void LogEntryError(const std::string& text, const std::source_location& location);

    struct Entry {
        std::string name;
        bool isFolder { false };
    };

    std::vector<Entry> m_entries;
    size_t m_current { 0 };
    bool m_searching { false };
};

// Appends the paths (folder + "/" + name) of the folder's files whose names end with ending;
// with recurse, those of its subfolders too, depth first.
void CollectFiles(const std::string& folder, const std::string& ending, std::vector<std::string>& files, bool recurse);
