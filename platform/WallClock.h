#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// Wall-clock time as a file time: 100-nanosecond units since 1601-01-01 UTC.
int64_t GetFileTimeNow();
// The same to the system clock's tick, a few milliseconds, read without asking the clock hardware.
int64_t GetCoarseFileTimeNow();

// Tests fix the wall clock here; nullopt returns to the system clock.
void SetFileTimeOverride(std::optional<int64_t> fileTime);

struct LocalDateTime {
    int year { 0 };
    int month { 0 };
    int day { 0 };
    int hour { 0 };
    int minute { 0 };
    int second { 0 };
    int millisecond { 0 };
};

LocalDateTime ToLocalDateTime(int64_t fileTime);
LocalDateTime GetLocalDateTime();

inline constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL;
inline constexpr int64_t kFileTimeUnitsPerSecond = 10000000LL;

}
