/*
 * Loads location data from memory and checks which areas are kept, in what order and with which
 * log lines, then checks the wait for a blockpost's daily start. The location manager is a
 * singleton, so what one load leaves stays until the next replaces it.
 */
#include "battle/world/LocationManager.h"
#include "core/util/FileTime.h"
#include "support/Bytes.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

void Load(const std::string& text)
{
    IntrusivePtr<MemoryFile> stream = Stream(Bytes(text.begin(), text.end()));
    stream->Seek(0, BaseFile::kSeekBegin);
    LocationManager::Instance()->Load(IntrusivePtr<BaseFile>(stream));
}

TEST(LocationManager, KeepsAreasWithSettingsByAscendingId)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    Load("<locations>"
         "<area><id>9</id><requiredlevel_min>12</requiredlevel_min><setting><settingid>3</settingid></setting>"
         "<blockpost/></area>"
         "<area><id>2</id><setting><gametype>2</gametype><settingid>0</settingid></setting></area>"
         "<area><id>-4</id><setting><settingid>1</settingid></setting>"
         "<blockpost><mainareaid>7</mainareaid><time>1230</time></blockpost></area>"
         "<area/><other/></locations>");
    std::vector<int16_t> ids;
    for (const auto& [id, area] : LocationManager::Instance()->GetAreas())
        ids.push_back(id);
    // The ids are signed, so -4 comes before 9. Area 2 is gone because its one setting has the id
    // 0, and the empty area has no setting.
    EXPECT_EQ(ids, (std::vector<int16_t> { -4, 9 }));
    IntrusivePtr<LocationArea> nine = LocationManager::Instance()->GetArea(9);
    ASSERT_TRUE(nine && nine->blockpost);
    EXPECT_EQ(nine->requiredlevel_min, 12);
    // An empty blockpost is logged but still kept, with its time at 0.
    EXPECT_EQ(nine->blockpost->time, 0);
    EXPECT_EQ(LocationManager::Instance()->GetArea(-4)->blockpost->mainareaid, 7);
    EXPECT_FALSE(LocationManager::Instance()->GetArea(2));
    EXPECT_TRUE(capture->Contains("Invalid or empty BlockpostSettings found"));
    EXPECT_TRUE(capture->Contains("Invalid or empty LocationArea found"));
    EXPECT_TRUE(capture->Contains("LocationManager: locations loaded: 2"));

    capture->Clear();
    // A wrong root element also clears the areas of the load before.
    Load("<other/>");
    EXPECT_TRUE(LocationManager::Instance()->GetAreas().empty());
    EXPECT_TRUE(capture->Contains("Locations data is corrupt: "));
}

TEST(BlockpostSettings, SecondsToTheNextDailyStartWrapAtMidnight)
{
    // At the exact minute the wait is 0; one second later it is a day less that second, 86400 - 1
    // = 86399. From 8:30 to 20:00 it is 11.5 hours, 41400 seconds.
    const struct {
        int32_t minuteOfDay;
        int32_t hour;
        int32_t minute;
        int32_t second;
        int64_t seconds;
    } cases[] = {
        { 12 * 60 + 1, 12, 0, 1, 59 },
        { 12 * 60, 12, 0, 0, 0 },
        { 12 * 60, 12, 0, 1, 86399 },
        { 0, 23, 59, 59, 1 },
        { 20 * 60, 8, 30, 0, 41400 },
    };
    for (const auto& c : cases) {
        BlockpostSettings settings;
        settings.time = c.minuteOfDay;
        EXPECT_EQ(settings.GetSecondsToTime(MakeFileTime(2022, 6, 1, c.hour, c.minute, c.second)), c.seconds)
            << c.minuteOfDay;
    }
}

}
