#pragma once

#include "core/log/LogLevel.h"

#include <cstdint>
#include <source_location>
#include <string>

// One message that may repeat: for every element of a file, or from one place in the source while bad
// input keeps coming. The first few go to the log, the rest are only counted and summed up in one line.
class RepeatedMessage {
public:
    static constexpr int64_t kDefaultShown = 5;
    // On the clock, the few are allowed again each window; a burst ends after the quiet interval.
    static constexpr int64_t kWindowMs = 1000;
    static constexpr int64_t kQuietMs = 1000;

    explicit RepeatedMessage(int64_t shown = kDefaultShown);

    // True while the message may still be logged; counts every call.
    bool Allow();
    // The same on the clock: at most the few within each window of a burst.
    bool AllowAt(int64_t nowMs);
    // True when some were held back and none came for the quiet interval since.
    bool HasBurstEnded(int64_t nowMs) const;
    // The count held back so far; counting starts again from none.
    int64_t TakeHeldBack();
    // When some were held back: "<what>: N more not shown" at the level, from the caller's place.
    void LogHeldBack(LogLevel level, const std::string& what,
        const std::source_location& where = std::source_location::current()) const;
    int64_t GetHeldBack() const { return m_heldBack; }

private:
    int64_t m_shown;
    int64_t m_count { 0 };
    int64_t m_heldBack { 0 };
    bool m_timed { false };
    int64_t m_windowStart { 0 };
    int64_t m_last { 0 };
};
