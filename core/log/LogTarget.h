#pragma once

#include "core/object/BaseCounted.h"

#include <cstdint>
#include <string>

class LogTarget : public Counted {
public:
    virtual void Write(int32_t level, int32_t depth, const std::string& section, const std::string& channel, const std::string& text) = 0;
};

// A target that writes each entry as one text line with the date and time.
class LogTargetPlain : public LogTarget {
public:
    virtual std::string FormatLine(int32_t level, int32_t depth, const std::string& section, const std::string& channel, const std::string& text);

protected:
    void WriteOpening(const std::string& description);
    void WriteBanner();
    void WriteClosing();
    void WriteHeader(const std::string& text);
};

// Opens, appends to and closes its file for every line. What one run writes stays within the size cap:
// past it, one line says that further lines are dropped.
class LogTargetFile : public LogTargetPlain {
public:
    static constexpr int64_t kMaxLogFileBytes = int64_t { 32 } << 20;
    // Kept below the cap for the line that says so and the closing block.
    static constexpr int64_t kClosingReserve = 1024;

    LogTargetFile(const std::string& fileName, bool truncate, int64_t sizeCap = kMaxLogFileBytes);
    ~LogTargetFile() override;

    void Write(int32_t level, int32_t depth, const std::string& section, const std::string& channel, const std::string& text) override;
    const std::string& GetFileName() const { return m_fileName; }
    int64_t GetWrittenBytes() const { return m_written; }

private:
    void Append(const std::string& line);

    std::string m_fileName;
    int64_t m_sizeCap { kMaxLogFileBytes };
    int64_t m_written { 0 };
    bool m_writing { false };
    bool m_dropping { false };
    bool m_closing { false };
};

// The system debugger: standard error. Unless a debugger was attached when the target was made, only warnings,
// errors and fatal lines are written there; the file target keeps the whole log.
class LogTargetDebug : public LogTargetPlain {
public:
    LogTargetDebug();
    ~LogTargetDebug() override;

    void Write(int32_t level, int32_t depth, const std::string& section, const std::string& channel, const std::string& text) override;

private:
    bool m_writesEverything { false };
};
