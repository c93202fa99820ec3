/*
 * Tests the list of locations on the global map: how areas are loaded from XML, who may enter
 * them, how they are looked up, how online figures are applied, and how the hint text is put
 * together. Most tests feed a short document through Load or ReadArea into the one shared
 * LocationManager, where a new load replaces the areas of the last. The later tests use the
 * project's own texts, prototypes and locations, so a failure there may come from the data as well
 * as from the code.
 */
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "core/util/FileTime.h"
#include "core/util/file/StreamOperators.h"
#include "model/lobby/GlobalMapStorage.h"
#include "model/lobby/Player.h"
#include "model/world/LocationManager.h"
#include "model/world/MapRepository.h"
#include "rules/PrototypeRepository.h"
#include "support/Bytes.h"
#include "support/DataItems.h"
#include "support/LogCapture.h"
#include "support/ProjectData.h"

#include <gtest/gtest.h>

namespace {

// Bits of Player::flags. In the access cases below, the first opens areas up to a required level
// of 50 whatever the player's level or clan, and the second also opens those above.
constexpr uint16_t kPrivileged = 0x0008;
constexpr uint16_t kHighest = 0x0080;

void Load(const std::string& text)
{
    IntrusivePtr<MemoryFile> stream = Stream(Bytes(text.begin(), text.end()));
    // Load starts reading at the current position, so the filled stream is taken back to its first
    // byte.
    stream->Seek(0, BaseFile::kSeekBegin);
    LocationManager::Instance()->Load(IntrusivePtr<BaseFile>(stream));
}

// Wraps the children in an area with id 1 and one valid setting, because an area without a setting
// is not kept. The returned pointer keeps the area alive after the next Load replaces the list.
IntrusivePtr<LocationArea> ReadArea(const std::string& children)
{
    Load("<locations><area><id>1</id><setting><settingid>1</settingid></setting>" + children
        + "</area></locations>");
    return LocationManager::Instance()->GetArea(1);
}

Player MakePlayer(uint16_t level, uint16_t flags, uint16_t clanId)
{
    Player player;
    player.level = level;
    player.flags = flags;
    player.clanId = clanId;
    return player;
}

TEST(LocationManager, KeepsAreasWithSettingsByAscendingId)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    // Each area tests one rule: the first 9 has an empty blockpost, 2 has a setting with id 0 and
    // so none that counts, -4 shows that negative ids are kept, the second 9 replaces the first
    // completely, and the empty area is reported and skipped.
    Load("<locations>"
         "<area><id>9</id><requiredlevel_min>12</requiredlevel_min><setting><settingid>3</settingid></setting>"
         "<blockpost/></area>"
         "<area><id>2</id><setting><gametype>2</gametype><settingid>0</settingid></setting></area>"
         "<area><id>-4</id><setting><settingid>1</settingid></setting>"
         "<blockpost><mainareaid>7</mainareaid><time>1230</time></blockpost></area>"
         "<area><id>9</id><title>later</title><setting><settingid>5</settingid></setting></area>"
         "<area/><other/></locations>");
    std::vector<int16_t> ids;
    for (const auto& [id, area] : LocationManager::Instance()->GetAreas())
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int16_t> { -4, 9 }));
    IntrusivePtr<LocationArea> nine = LocationManager::Instance()->GetArea(9);
    ASSERT_TRUE(nine);
    EXPECT_EQ(nine->title, "later");
    EXPECT_FALSE(nine->blockpost);
    IntrusivePtr<BlockpostSettings> blockpost = LocationManager::Instance()->GetArea(-4)->blockpost;
    EXPECT_EQ(blockpost->mainareaid, 7);
    // The file gives no levels or scores for this blockpost, so these are the defaults.
    EXPECT_EQ(blockpost->levelmin, 20);
    EXPECT_EQ(blockpost->score_win, 5000);
    EXPECT_FALSE(LocationManager::Instance()->GetArea(2));
    EXPECT_TRUE(capture->Contains("Invalid or empty BlockpostSettings found"));
    EXPECT_TRUE(capture->Contains("Invalid or empty LocationArea found"));
    // The count is of areas kept, not of elements read: the two areas with id 9 count once.
    EXPECT_TRUE(capture->Contains("LocationManager: locations loaded: 2"));

    capture->Clear();
    // A wrong root element also empties the list, so areas of an earlier load do not linger. Data
    // from a stream is reported under the standard file name.
    Load("<other/>");
    EXPECT_TRUE(LocationManager::Instance()->GetAreas().empty());
    EXPECT_TRUE(capture->Contains("Locations data is corrupt: data/preset/locations.xml"));
    capture->Clear();
    LocationManager::Instance()->Load(std::string("missing/locations.xml"));
    EXPECT_TRUE(capture->Contains("Locations data is corrupt: missing/locations.xml"));
}

TEST(LocationArea, ReadsEveryFieldAndClampsTheGameSizes)
{
    IntrusivePtr<LocationArea> area = ReadArea("<requiredlevel_max>30</requiredlevel_max><expfactor>1.5</expfactor>"
        "<rankbonus>77</rankbonus><title>t</title><music>m.xml</music><position x=\"4\" y=\"-2\"/>"
        "<setting><gametype>3</gametype><settingid>7</settingid></setting><setting/>"
        "<blockpost><levelmin>5</levelmin><levelmax>9</levelmax><bonusid>2</bonusid><score_win>1</score_win>"
        "<score_lose>2</score_lose><score_skip>3</score_skip></blockpost>");
    ASSERT_TRUE(area && area->blockpost);
    EXPECT_EQ(area->requiredlevel_max, 30);
    EXPECT_FLOAT_EQ(area->expfactor, 1.5f);
    EXPECT_EQ(area->rankbonus, 77);
    EXPECT_EQ(area->music, "m.xml");
    EXPECT_EQ(area->position, CellPoint(4, -2));
    // One setting comes from ReadArea and one from the children above; the empty setting element
    // is dropped.
    EXPECT_EQ(area->settings.size(), 2u);
    // The 9 must disappear, as GetGameTypes replaces what the set held. The type 1 comes from
    // ReadArea's setting, which names no game type.
    std::set<int64_t> types { 9 };
    area->GetGameTypes(types);
    EXPECT_EQ(types, (std::set<int64_t> { 1, 3 }));
    const BlockpostSettings& b = *area->blockpost;
    EXPECT_EQ(std::vector<int32_t>({ b.levelmin, b.levelmax, b.bonusid, b.score_win, b.score_lose, b.score_skip }),
        std::vector<int32_t>({ 5, 9, 2, 1, 2, 3 }));

    // Players are held between 2 and 10, and teams between 1 and half of the resulting player
    // count: 12 and 9 become 10 and 5, and 1 and 3 become 2 and 1. The player limit has to be
    // settled first, since half of the raw 12 would let 6 teams through.
    const struct {
        const char* players;
        const char* teams;
        int8_t wantPlayers;
        int8_t wantTeams;
    } cases[] = {
        { "1", "3", 2, 1 },
        { "12", "9", 10, 5 },
        { "7", "0", 7, 1 },
        { "300", "5", 10, 5 },
        { "6", "-2", 6, 1 },
    };
    for (const auto& c : cases) {
        area = ReadArea(std::string("<max_players_in_game>") + c.players + "</max_players_in_game><max_teams_in_game>"
            + c.teams + "</max_teams_in_game>");
        EXPECT_EQ(area->max_players_in_game, c.wantPlayers) << c.players;
        EXPECT_EQ(area->max_teams_in_game, c.wantTeams) << c.teams;
    }
}

TEST(LocationArea, AccessFollowsLevelClanAndPrivileges)
{
    // A blockpost turns away a player without a clan even when the level is high enough, unless a
    // privilege flag is set. The required level is inclusive, as the last two rows show with 9 and
    // 10. The rows with 50 and 51 mark where the lower privilege ends.
    const struct {
        int16_t requiredLevel;
        bool blockpost;
        uint16_t level;
        uint16_t flags;
        uint16_t clanId;
        bool accessible;
    } cases[] = {
        { 1, true, 5, 0, 0, false },
        { 1, true, 5, 0, 3, true },
        { 1, true, 5, kPrivileged, 0, true },
        { 50, false, 1, kPrivileged, 0, true },
        { 51, false, 1, kPrivileged, 0, false },
        { 51, false, 1, kHighest, 0, true },
        { 10, false, 9, 0, 0, false },
        { 10, false, 10, 0, 0, true },
    };
    for (const auto& c : cases) {
        IntrusivePtr<LocationArea> area = ReadArea("<requiredlevel_min>" + std::to_string(c.requiredLevel)
            + "</requiredlevel_min>" + (c.blockpost ? "<blockpost/>" : ""));
        EXPECT_EQ(area->IsAccessibleFor(MakePlayer(c.level, c.flags, c.clanId)), c.accessible)
            << c.requiredLevel << " " << c.level << " " << c.flags << " " << c.clanId;
    }
    // An area that was never loaded refuses everyone tried here, even with the highest flag, a
    // level of 50 and a clan.
    LocationArea empty;
    EXPECT_FALSE(empty.IsAccessibleFor(MakePlayer(50, kHighest, 1)));
}

TEST(LocationManager, LookupsByCellLevelAndClan)
{
    Load("<locations>"
         "<area><id>3</id><requiredlevel_min>20</requiredlevel_min><position x=\"1\" y=\"1\"/>"
         "<setting><settingid>1</settingid></setting></area>"
         "<area><id>1</id><position x=\"1\" y=\"1\"/><setting><settingid>1</settingid></setting></area>"
         "<area><id>2</id><requiredlevel_min>10</requiredlevel_min><setting><settingid>1</settingid></setting></area>"
         "</locations>");
    LocationManager* locations = LocationManager::Instance();
    // Areas 3 and 1 share this cell. The lowest id wins, although 3 comes first in the document.
    EXPECT_EQ(locations->FindAreaAt(CellPoint(1, 1))->id, 1);
    EXPECT_FALSE(locations->FindAreaAt(CellPoint(2, 1)));
    auto ids = [](const std::vector<IntrusivePtr<LocationArea>>& areas) {
        std::vector<int16_t> list;
        for (const IntrusivePtr<LocationArea>& area : areas)
            list.push_back(area->id);
        return list;
    };
    // The required level is inclusive: 9 is one short of area 2, and 20 is just enough for area 3.
    EXPECT_EQ(ids(locations->GetAreasForLevel(9)), (std::vector<int16_t> { 1 }));
    EXPECT_EQ(ids(locations->GetAreasForLevel(20)), (std::vector<int16_t> { 1, 2, 3 }));
}

TEST(LocationManager, OnlineRecordsAreSixOrEightBytes)
{
    Load("<locations><area><id>1</id><setting><settingid>1</settingid></setting></area>"
         "<area><id>2</id><setting><settingid>1</settingid></setting></area></locations>");
    LocationManager* locations = LocationManager::Instance();
    // A count left over from before, to show that a record without a clan resets it to 0.
    locations->GetArea(1)->topClanCount = 5;
    // After the number of records come the area id, the players online and the clan id, and then a
    // clan count that is present only when the clan id is not 0. The three records below thus take
    // 6, 8 and 8 bytes, 24 in all with the leading number.
    IntrusivePtr<MemoryFile> stream = Stream({});
    *stream << int16_t { 3 } << int16_t { 1 } << uint16_t { 40000 } << uint16_t { 0 } << int16_t { 2 }
            << uint16_t { 7 } << uint16_t { 12 } << uint16_t { 3 } << int16_t { 99 } << uint16_t { 1 }
            << uint16_t { 12 } << uint16_t { 1 };
    stream->Seek(0, BaseFile::kSeekBegin);
    std::vector<AreaOnlineRecord> records;
    ASSERT_TRUE(ReadAreaOnlineRecords(*stream, records));
    // Reading must end exactly at the last byte; taking a clan count for the first record would
    // shift the ones after it.
    EXPECT_EQ(stream->GetPosition(), stream->GetSize());
    ASSERT_EQ(records.size(), 3u);
    locations->ApplyOnlineInfo(records);
    IntrusivePtr<LocationArea> one = locations->GetArea(1);
    // The count is sent unsigned but kept in a signed 16-bit field, so 40000 is stored as -25536,
    // and the total below becomes -25529.
    EXPECT_EQ(one->onlineCount, static_cast<int16_t>(40000));
    EXPECT_EQ(one->topClanId, 0);
    EXPECT_EQ(one->topClanCount, 0);
    IntrusivePtr<LocationArea> two = locations->GetArea(2);
    EXPECT_EQ(two->topClanId, 12);
    EXPECT_EQ(two->topClanCount, 3);
    // The record for area 99 names clan 12 too, but no such area is loaded, so it adds nothing.
    EXPECT_EQ(locations->CountAreasOfTopClan(12), 1);
    EXPECT_EQ(locations->GetTotalOnline(), static_cast<int16_t>(40000) + 7);

    // With false the online counts are cleared and the clans holding the areas stay.
    locations->ResetOnlineInfo(false);
    EXPECT_EQ(locations->GetTotalOnline(), 0);
    EXPECT_EQ(two->topClanId, 12);

    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    // Two records are announced, but the data ends after the first one's clan id of 9, where a
    // clan count has to follow. The read fails and also empties the list, which still held the
    // three records from above.
    IntrusivePtr<MemoryFile> cut = Stream({ 2, 0, 1, 0, 5, 0, 9, 0 });
    cut->Seek(0, BaseFile::kSeekBegin);
    EXPECT_FALSE(ReadAreaOnlineRecords(*cut, records));
    EXPECT_TRUE(records.empty());
}

TEST(BlockpostSettings, SecondsToTheNextDailyStartWrapAtMidnight)
{
    // The start is given in minutes after midnight, so 600 is 10:00. At that very second the wait
    // is 0; one second later it is a whole day less one second, 86399. From 8:30 to 20:00 it is
    // 11.5 hours, 41400 seconds.
    const struct {
        int32_t minuteOfDay;
        int32_t hour;
        int32_t minute;
        int32_t second;
        int64_t seconds;
    } cases[] = {
        { 600, 9, 59, 30, 30 },
        { 600, 10, 0, 0, 0 },
        { 600, 10, 0, 1, 86399 },
        { 12 * 60 + 1, 12, 0, 1, 59 },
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

// The hints need the project's texts to turn a title key such as Screen.Map.area1 into a name. A
// failed assertion in SetUp makes gtest skip the test body.
class LocationHint : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(LinkProjectData(), ""); }
};

TEST_F(LocationHint, AnUnknownFirstSettingShowsNoMapSize)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    IntrusivePtr<LocationArea> area = ReadArea("<title>Screen.Map.area1</title><max_players_in_game>6"
                                               "</max_players_in_game>");
    // The id is changed after loading, so the area itself is accepted and the lookup fails when
    // the hint is built. The size then falls back to 0 x 0 and the rest of the text stays.
    area->settings.front().settingid = 999;
    area->onlineCount = 3;
    EXPECT_EQ(area->GetHint(MakePlayer(5, 0, 0)),
        "#{!4294967074}Rusty Harbour#{!}\nOnline: 3\nMap: 0 x 0\nPlayers in a game: up to 6");
    EXPECT_TRUE(capture->Contains("MapSetting not found. ID: 999"));

    // A required level above the player's 5 adds a line naming it and changes the colour of the
    // title; 4294910464 is the decimal form of the 0xFFFF2200 in the added line.
    area->requiredlevel_min = 9;
    EXPECT_EQ(area->GetHint(MakePlayer(5, 0, 0)),
        "#{!4294910464}Rusty Harbour#{!}\n#{!0xFFFF2200}From level 9#{!}\nOnline: 3\nMap: 0 x 0\n"
        "Players in a game: up to 6");
    // The highest flag makes the area accessible at level 1, so the level line goes away, and it
    // adds the area's id at the end.
    EXPECT_EQ(area->GetHint(MakePlayer(1, kHighest, 0)),
        "#{!4294967074}Rusty Harbour#{!}\nOnline: 3\nMap: 0 x 0\nPlayers in a game: up to 6\nid: 1");
    // Above level 50 an area is kept secret: the title turns into question marks, and this player
    // gets no hint at all.
    area->requiredlevel_min = 51;
    EXPECT_EQ(area->GetTitle(), "???");
    EXPECT_EQ(area->GetHint(MakePlayer(5, 0, 0)), "");
}

TEST_F(LocationHint, ABlockpostNamesItsTimeLevelsHolderAndBonus)
{
    IntrusivePtr<LocationArea> area = ReadArea("<title>Screen.Map.area3</title>"
                                               "<blockpost><levelmin>20</levelmin><levelmax>50</levelmax>"
                                               "<bonusid>2</bonusid></blockpost>");
    GameClient* client = GameClient::Instance();
    // The hint takes the holder's name from the client's clan list, so the list needs an entry
    // whose id matches the area's topClanId.
    client->allClans = MakeCounted<ClanTagBlock>();
    IntrusivePtr<ClanTag> clan = MakeCounted<ClanTag>();
    clan->clanId = 7;
    clan->name = "Wolves";
    client->allClans->clans.push_back(clan);
    area->topClanId = 7;
    area->topClanCount = 3;

    const std::string refused = area->GetHint(MakePlayer(30, 0, 0));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The text is compared in pieces because the time of the next battle depends on the
    // current time.
    EXPECT_EQ(refused.rfind("#{!4294910464}North Blockpost#{!}\n#{!0xFFFF2200}Clans only#{!}\nOnline: 0\n"
                            "Next battle: ", 0), 0u) << refused;
    const std::string hint = area->GetHint(MakePlayer(30, 0, 7));
    EXPECT_EQ(hint.rfind("#{!4294967295}North Blockpost#{!}\nOnline: 0\nNext battle: ", 0), 0u) << hint;
    EXPECT_NE(hint.find("\nLevels 20 - 50\nHeld by: #{clan7} Wolves (x3)\nBonus of the holding clan: "
                        "#{perc_clan_drill_s}\n"), std::string::npos) << hint;
    // The multiplier is shown for more than one; at 1 the suffix is left out.
    area->topClanCount = 1;
    EXPECT_EQ(area->GetHint(MakePlayer(30, 0, 7)).find("(x"), std::string::npos);
}

TEST(LocationData, TheHintShowsTheSizeOfTheFirstRealSetting)
{
    Application::Instance();
    TempFolder folder;
    UseDataPrototypes(folder);
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    LocationManager::Instance()->Load(std::string(kLocationsFileName));
    IntrusivePtr<LocationArea> area = LocationManager::Instance()->GetArea(1);
    ASSERT_TRUE(area);
    // These checks tie the test to the data first: if the setting or its size changes there, they
    // fail before the hint is compared.
    ASSERT_EQ(area->settings.front().settingid, 1);
    IntrusivePtr<MapSetting> setting = MapRepository::Instance()->GetMapSetting(1);
    ASSERT_TRUE(setting);
    ASSERT_EQ(setting->width, 60);
    ASSERT_EQ(setting->height, 56);
    area->onlineCount = 2;
    EXPECT_EQ(area->GetHint(MakePlayer(5, 0, 0)),
        "#{!4294967074}Rusty Harbour#{!}\nOnline: 2\nMap: 60 x 56\nPlayers in a game: up to 6");
    EXPECT_FALSE(capture->Contains("MapSetting not found"));
}

TEST(LocationData, TheProjectLocationsLoad)
{
    ASSERT_EQ(LinkProjectData(), "");
    // The capture is attached before the load, so the messages checked at the end include those of
    // the loading itself.
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    LocationManager::Instance()->Load(std::string(kLocationsFileName));
    const auto& areas = LocationManager::Instance()->GetAreas();
    ASSERT_GE(areas.size(), 4u);
    std::set<int64_t> allTypes;
    bool blockpostWithPerk = false;
    bool aboveFifty = false;
    for (const auto& [id, area] : areas) {
        std::set<int64_t> types;
        area->GetGameTypes(types);
        allTypes.insert(types.begin(), types.end());
        // Each area must lie on the global map, as its position is used further down to read the
        // route cost.
        EXPECT_TRUE(GlobalMapStorage::Instance()->IsInside(area->position)) << id;
        EXPECT_NE(area->GetTitle(), "") << id;
        aboveFifty = aboveFifty || area->requiredlevel_min > LocationArea::kMaxShownLevel;
        if (area->blockpost && area->blockpost->bonusid != 0)
            blockpostWithPerk = PrototypeRepository::Instance()->FindPerk(PrototypeRepository::kClanPerks,
                area->blockpost->bonusid) != nullptr;
    }
    const GlobalMapStorage& map = *GlobalMapStorage::Instance();
    // An empty map would let the loop below pass without checking a single cell.
    ASSERT_GT(map.width, 0);
    for (int32_t y = 0; y < map.height; ++y) {
        for (int32_t x = 0; x < map.width; ++x)
            EXPECT_NE(map.cells->At(x, y)->landscape, nullptr) << x << "," << y;
    }
    // Cells that hold an area must cost nothing to route through.
    for (const auto& [id, area] : areas)
        EXPECT_EQ(map.routeCost->AtPoint(area->position), 0) << id;
    EXPECT_GE(allTypes.size(), 3u);
    EXPECT_TRUE(blockpostWithPerk);
    EXPECT_TRUE(aboveFifty);
    // Fragments of messages that point to trouble in the data. None may appear, so an area or
    // blockpost that was skipped with just a log line still fails the test.
    for (const char* line : { "Invalid or empty", "Error", "GlobalMapStorage: ", "Local resources not found" })
        EXPECT_FALSE(capture->Contains(line)) << line;
}

}
