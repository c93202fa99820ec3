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

// Opens, appends to and closes its file for every line.
class LogTargetFile : public LogTargetPlain {
public:
    LogTargetFile(const std::string& fileName, bool truncate);
    ~LogTargetFile() override;

    void Write(int32_t level, int32_t depth, const std::string& section, const std::string& channel, const std::string& text) override;
    const std::string& GetFileName() const { return m_fileName; }

private:
    std::string m_fileName;
    bool m_writing { false };
};

// The system debugger: standard error.
class LogTargetDebug : public LogTargetPlain {
public:
    LogTargetDebug();
    ~LogTargetDebug() override;

    void Write(int32_t level, int32_t depth, const std::string& section, const std::string& channel, const std::string& text) override;
};
