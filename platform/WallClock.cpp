/*
 * Reads the system clock as a file time and splits file times into local calendar fields. An
 * override replaces both the fine and the coarse clock, and through them GetLocalDateTime.
 */
#include "platform/WallClock.h"

#include <ctime>

namespace platform {

namespace {

std::optional<int64_t> s_override;

}

int64_t GetFileTimeNow()
{
    if (s_override)
        return *s_override;
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // One second and 500 ns past the Unix epoch add 10000005 units to the epoch's own file time.
    return kFileTimeUnixEpoch + static_cast<int64_t>(now.tv_sec) * kFileTimeUnitsPerSecond + now.tv_nsec / 100;
}

int64_t GetCoarseFileTimeNow()
{
    if (s_override)
        return *s_override;
    timespec now {};
    if (clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0)
        return GetFileTimeNow();
    return kFileTimeUnixEpoch + static_cast<int64_t>(now.tv_sec) * kFileTimeUnitsPerSecond + now.tv_nsec / 100;
}

void SetFileTimeOverride(std::optional<int64_t> fileTime)
{
    s_override = fileTime;
}

LocalDateTime ToLocalDateTime(int64_t fileTime)
{
    int64_t sinceEpoch = fileTime - kFileTimeUnixEpoch;
    int64_t seconds = sinceEpoch / kFileTimeUnitsPerSecond;
    int64_t remainder = sinceEpoch % kFileTimeUnitsPerSecond;
    // Division truncates toward zero, so times before 1970 need a borrow: one unit before the
    // epoch gives 0 seconds and remainder -1, which become -1 and 9999999, or 999 ms.
    if (remainder < 0) {
        remainder += kFileTimeUnitsPerSecond;
        --seconds;
    }
    time_t unixTime = static_cast<time_t>(seconds);
    tm local {};
    localtime_r(&unixTime, &local);
    return { local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
        static_cast<int>(remainder / 10000) };
}

LocalDateTime GetLocalDateTime()
{
    return ToLocalDateTime(GetFileTimeNow());
}

}
