#pragma once

#include "core/log/LogLevel.h"

#include <cstdint>
#include <string>

// One message a reader may repeat for every element of a file: the first few go to the log,
// the rest are only counted and summed up in one line at the end.
class RepeatedMessage {
public:
    static constexpr int64_t kDefaultShown = 5;

    explicit RepeatedMessage(int64_t shown = kDefaultShown);

    // True while the message may still be logged; counts every call.
    bool Allow();
    // When some were held back: "<what>: N more not shown" at the level.
    void LogHeldBack(LogLevel level, const std::string& what) const;
    int64_t GetHeldBack() const { return m_count > m_shown ? m_count - m_shown : 0; }

private:
    int64_t m_shown;
    int64_t m_count { 0 };
};
