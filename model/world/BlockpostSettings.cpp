/*
 * Loads the daily battle's settings from XML and computes the wait until its next start from a
 * given server time.
 */
#include "model/world/BlockpostSettings.h"

#include "core/log/LogLine.h"
#include "core/util/FileTime.h"
#include "core/util/NumberParsing.h"

namespace {

constexpr int32_t kSecondsPerMinute = 60;
constexpr int32_t kMinutesPerHour = 60;

}

void BlockpostSettings::Read(const XMLElement& element)
{
    // An empty element leaves the present values untouched, as does a child that is absent.
    if (element.children.empty()) {
        LogLine(LogLevelWarning) << "Invalid or empty BlockpostSettings found";
        return;
    }
    for (const XMLElement::Child& child : element.children) {
        if (child.first == "mainareaid")
            mainareaid = StringToShort(child.second->text);
        else if (child.first == "time")
            time = StringToInt(child.second->text);
        else if (child.first == "levelmin")
            levelmin = StringToShort(child.second->text);
        else if (child.first == "levelmax")
            levelmax = StringToShort(child.second->text);
        else if (child.first == "bonusid")
            bonusid = StringToShort(child.second->text);
        else if (child.first == "score_win")
            score_win = StringToInt(child.second->text);
        else if (child.first == "score_lose")
            score_lose = StringToInt(child.second->text);
        else if (child.first == "score_skip")
            score_skip = StringToInt(child.second->text);
    }
}

int64_t BlockpostSettings::GetSecondsToTime(int64_t fileTime) const
{
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    SplitFileTime(fileTime, year, month, day, hour, minute, second, millisecond);
    // With time 1200 (20:00) and a clock of 21:30:15 this gives -90 minutes, then -5415 seconds;
    // adding a day makes 80985. At the exact start second the result is 0, not a full day.
    const int64_t minutes = static_cast<int64_t>(time) - hour * kMinutesPerHour - minute;
    int64_t seconds = minutes * kSecondsPerMinute - second;
    // One added day is enough as long as time lies within 0 to 1439.
    if (seconds < 0)
        seconds += kSecondsPerDay;
    return seconds;
}
