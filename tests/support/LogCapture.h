#pragma once

#include "core/log/LogLevel.h"
#include "core/log/LogTarget.h"
#include "core/object/IntrusivePtr.h"

#include <string>
#include <vector>

// A log target that keeps every formatted line, for tests that look at what was logged.
class LogCapture : public LogTargetPlain {
public:
    struct Entry {
        int32_t level { 0 };
        int32_t depth { 0 };
        std::string section;
        std::string channel;
        std::string text;
        std::string line;
    };

    void Write(int32_t level, int32_t depth, const std::string& section, const std::string& channel, const std::string& text) override;

    // Whether the main log holds back repeats from one place past a few a second, as the program does.
    enum class Repeats {
        AllWritten,
        Held,
    };

    // Attaches a new capture to the main log. A test sees every line its cases log unless it asks for
    // repeats to be held.
    static IntrusivePtr<LogCapture> AttachToMainLog(Repeats repeats = Repeats::AllWritten);

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    bool Contains(const std::string& text) const;
    bool ContainsAtLevel(const std::string& text, int32_t level) const;
    std::string AllText() const;
    // The texts of the lines at the level or above, one per line.
    std::string TextsFromLevel(int32_t level) const;
    void Clear() { m_entries.clear(); }

private:
    std::vector<Entry> m_entries;
};
