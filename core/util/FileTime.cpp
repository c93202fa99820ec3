/*
 * Converts between counts of 100-nanosecond units since 1601 and calendar fields, and prints them.
 * MakeFileTime and SplitFileTime both go through a day number based on 1970, shifted by one
 * constant. ToLocalFileTime rebuilds a count from the platform's local fields, and FormatFileTime
 * prints what SplitFileTime yields.
 */
#include "core/util/FileTime.h"

#include "platform/WallClock.h"

#include <cstdio>

namespace {

constexpr int64_t kUnitsPerMillisecond = 10000;
constexpr int64_t kUnitsPerDay = 864000000000LL;
constexpr int kFirstYear = 1601;
constexpr int kLastYear = 30827;

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table, so it must be 1 to 12 on entry; MakeFileTime tests it before it
// calls this.
int DaysInMonth(int year, int month)
{
    static const int kDays[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's civil calendar algorithm).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // Years are counted from 1 March, which puts the leap day at the very end: January and
    // February belong to the year before.
    year -= month <= 2;
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t yearOfEra = year - era * 400;
    // With March as month 0, (153 * m + 2) / 5 is the number of days before the month: 31 for
    // April, 61 for May.
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 Gregorian years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, int64_t& year, int64_t& month, int64_t& day)
{
    days += 719468;
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives the year. Day 1460, the
    // first 29 February of the era, becomes 1459 and stays in year 3; uncorrected it would fall in
    // year 4.
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    year = yearOfEra + era * 400 + (month <= 2);
}

// The days from 1601-01-01 to 1970-01-01, 134774.
const int64_t kDaysBeforeUnixEpoch = -DaysFromCivil(kFirstYear, 1, 1);

}

int64_t GetFileTimeNow(bool local)
{
    int64_t now = platform::GetFileTimeNow();
    return local ? ToLocalFileTime(now) : now;
}

int64_t GetCoarseFileTimeNow(bool local)
{
    int64_t now = platform::GetCoarseFileTimeNow();
    return local ? ToLocalFileTime(now) : now;
}

int64_t ToLocalFileTime(int64_t utc)
{
    // The instants of one second share their local date and time of day: the zone is asked once a second.
    thread_local int64_t s_second = INT64_MIN;
    thread_local int64_t s_localSecond = 0;
    constexpr int64_t kUnitsPerSecond = platform::kFileTimeUnitsPerSecond;
    // The remainder and the quotient are corrected to round down, so instants before 1601 also get
    // a second that contains them: -1 unit gives second -1 and 9999999 units within it.
    const int64_t below = utc % kUnitsPerSecond;
    const int64_t withinSecond = below < 0 ? below + kUnitsPerSecond : below;
    const int64_t second = utc / kUnitsPerSecond - (below < 0 ? 1 : 0);
    // The initial INT64_MIN is no possible quotient, so the first call on each thread asks the
    // zone.
    if (second != s_second) {
        platform::LocalDateTime fields = platform::ToLocalDateTime(utc);
        s_localSecond = MakeFileTime(fields.year, fields.month, fields.day, fields.hour, fields.minute, fields.second);
        s_second = second;
    }
    int64_t belowMillisecond = utc % kUnitsPerMillisecond;
    return s_localSecond + withinSecond / kUnitsPerMillisecond * kUnitsPerMillisecond + belowMillisecond;
}

int64_t MakeFileTime(int year, int month, int day, int hour, int minute, int second)
{
    // The day is tested last, once the month is known to be a valid index. Years up to 30827 keep
    // the result within a signed 64-bit count.
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return 0;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return 0;
    int64_t days = DaysFromCivil(year, month, day) + kDaysBeforeUnixEpoch;
    int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
    return seconds * platform::kFileTimeUnitsPerSecond;
}

void SplitFileTime(int64_t fileTime, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& hour, uint16_t& minute,
    uint16_t& second, uint16_t& millisecond)
{
    // Negative counts give 0 in every field, a date that FormatFileTime leaves out.
    if (fileTime < 0) {
        year = month = day = hour = minute = second = millisecond = 0;
        return;
    }
    int64_t days = fileTime / kUnitsPerDay;
    int64_t withinDay = fileTime % kUnitsPerDay;
    int64_t civilYear = 0;
    int64_t civilMonth = 0;
    int64_t civilDay = 0;
    CivilFromDays(days - kDaysBeforeUnixEpoch, civilYear, civilMonth, civilDay);
    int64_t seconds = withinDay / platform::kFileTimeUnitsPerSecond;
    year = static_cast<uint16_t>(civilYear);
    month = static_cast<uint16_t>(civilMonth);
    day = static_cast<uint16_t>(civilDay);
    hour = static_cast<uint16_t>(seconds / 3600);
    minute = static_cast<uint16_t>(seconds / 60 % 60);
    second = static_cast<uint16_t>(seconds % 60);
    millisecond = static_cast<uint16_t>(withinDay % platform::kFileTimeUnitsPerSecond / kUnitsPerMillisecond);
}

std::string FormatFileTime(int64_t fileTime, bool dateOnly, bool withMilliseconds)
{
    uint16_t year, month, day, hour, minute, second, millisecond;
    SplitFileTime(fileTime, year, month, day, hour, minute, second, millisecond);
    char buffer[64];
    std::string text;
    if (day != 0 || month != 0 || year != 0) {
        std::snprintf(buffer, sizeof buffer, "%02u/%02u/%04u", unsigned(day), unsigned(month), unsigned(year));
        text += buffer;
    }
    // Even with date only, a time other than midnight is still printed.
    if (dateOnly && hour == 0 && minute == 0 && second == 0)
        return text;
    std::snprintf(buffer, sizeof buffer, " %02u:%02u:%02u", unsigned(hour), unsigned(minute), unsigned(second));
    text += buffer;
    if (withMilliseconds) {
        std::snprintf(buffer, sizeof buffer, ".%03u", unsigned(millisecond));
        text += buffer;
    }
    return text;
}
