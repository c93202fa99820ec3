/*
 * Checks the conversion between calendar fields and file times, which count units of 100 ns from
 * the start of 1601, so 10,000 of them make a millisecond. It also covers the text form, the
 * current time and the shift to local time. Tests that depend on the zone set TZ and call tzset
 * first, and the current time is pinned with an override that has to be cleared afterwards.
 */
#include "core/util/FileTime.h"
#include "platform/WallClock.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

constexpr int64_t kMillisecond = 10000;

TEST(FileTime, MakeAndSplitAgree)
{
    EXPECT_EQ(MakeFileTime(1970, 1, 1, 0, 0, 0), platform::kFileTimeUnixEpoch);
    // Zero is a real instant here and also the result for a rejected date, so the value alone does
    // not tell the two apart.
    EXPECT_EQ(MakeFileTime(1601, 1, 1, 0, 0, 0), 0);
    const int64_t time = MakeFileTime(2024, 2, 29, 23, 59, 58) + 7 * kMillisecond;
    uint16_t year, month, day, hour, minute, second, millisecond;
    SplitFileTime(time, year, month, day, hour, minute, second, millisecond);
    EXPECT_EQ((std::vector<int> { year, month, day, hour, minute, second, millisecond }),
        (std::vector<int> { 2024, 2, 29, 23, 59, 58, 7 }));
}

TEST(FileTime, MakeRejectsDatesThatDoNotExist)
{
    const int invalid[][6] = {
        { 2023, 2, 29, 0, 0, 0 }, { 2024, 13, 1, 0, 0, 0 }, { 2024, 0, 1, 0, 0, 0 }, { 2024, 4, 31, 0, 0, 0 },
        { 2024, 1, 1, 24, 0, 0 }, { 2024, 1, 1, 0, 60, 0 }, { 2024, 1, 1, 0, 0, 60 }, { 1600, 12, 31, 0, 0, 0 },
    };
    for (const auto& date : invalid)
        EXPECT_EQ(MakeFileTime(date[0], date[1], date[2], date[3], date[4], date[5]), 0) << date[0] << "-" << date[1] << "-" << date[2];
    // A century year is a leap year only if 400 divides it, so this day exists.
    EXPECT_NE(MakeFileTime(2000, 2, 29, 0, 0, 0), 0);
}

TEST(FileTime, Format)
{
    struct Case {
        int64_t time;
        bool dateOnly;
        bool withMilliseconds;
        std::string text;
    };
    const int64_t midnight = MakeFileTime(2012, 6, 18, 0, 0, 0);
    const int64_t morning = MakeFileTime(2012, 6, 18, 10, 42, 29);
    // dateOnly leaves out the time only when it is exactly midnight; at 10:42:29 the time is
    // printed all the same. Milliseconds are padded to three digits, so 5 becomes .005.
    const Case cases[] = {
        { midnight, true, false, "18/06/2012" },
        { midnight, false, false, "18/06/2012 00:00:00" },
        { morning, true, false, "18/06/2012 10:42:29" },
        { morning + 5 * kMillisecond, false, true, "18/06/2012 10:42:29.005" },
        { morning + 250 * kMillisecond, false, true, "18/06/2012 10:42:29.250" },
        { morning + 250 * kMillisecond, false, false, "18/06/2012 10:42:29" },
    };
    for (const Case& test : cases)
        EXPECT_EQ(FormatFileTime(test.time, test.dateOnly, test.withMilliseconds), test.text);
}

TEST(FileTime, NowFollowsTheWallClock)
{
    // A POSIX TZ offset is what is added to local time to get UTC, hence the minus sign for a zone
    // in the east.
    setenv("TZ", "UTC-3", 1); // three hours east of UTC
    tzset();
    // At 22:30 the three hours lead into the next day. The extra 4 units, 400 ns, must survive the
    // shift as well.
    const int64_t utc = MakeFileTime(2012, 6, 18, 22, 30, 0) + 123 * kMillisecond + 4;
    platform::SetFileTimeOverride(utc);
    EXPECT_EQ(GetFileTimeNow(false), utc);
    EXPECT_EQ(GetFileTimeNow(true), MakeFileTime(2012, 6, 19, 1, 30, 0) + 123 * kMillisecond + 4);
    EXPECT_EQ(GetCoarseFileTimeNow(false), utc);
    EXPECT_EQ(GetCoarseFileTimeNow(true), MakeFileTime(2012, 6, 19, 1, 30, 0) + 123 * kMillisecond + 4);
    platform::SetFileTimeOverride(std::nullopt);

    // The coarse clock lags the fine one by at most its tick.
    constexpr int64_t kTick = 100 * kMillisecond;
    // The coarse reading is taken between two fine ones, which gives it a lower and an upper
    // bound.
    const int64_t before = GetFileTimeNow(false);
    const int64_t coarse = GetCoarseFileTimeNow(false);
    const int64_t after = GetFileTimeNow(false);
    EXPECT_GE(coarse, before - kTick);
    EXPECT_LE(coarse, after);
}

// The local time of one second is looked up once; instants before and after, within and across seconds, each
// keep their own.
TEST(FileTime, LocalTimeOfNeighbouringInstants)
{
    setenv("TZ", "UTC-3", 1);
    tzset();
    constexpr int64_t kSecond = 1000 * kMillisecond;
    constexpr int64_t kThreeHours = 3 * 3600 * kSecond;
    const int64_t midnight = MakeFileTime(2012, 6, 18, 23, 59, 59);
    // The name midnight stands for 23:59:59 here, so midnight + kSecond is the first instant of
    // the next day. The list moves back and forth between seconds, so a remembered second that was
    // not replaced would give a wrong result.
    const int64_t instants[] = { midnight + 999 * kMillisecond + 9999, midnight, midnight + kSecond,
        midnight + 5 * kMillisecond + 1, midnight + kSecond + 1, midnight - 1, midnight - kSecond };
    for (int64_t utc : instants)
        EXPECT_EQ(ToLocalFileTime(utc), utc + kThreeHours) << utc;
}

}
