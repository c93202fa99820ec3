/*
 * Loads and saves user configuration files in a temporary folder and checks the text, the settings
 * and the log. LoadBody writes a document and loads it, which also sets the file name that a later
 * Save uses; loading a missing file sets the name as well. A load starts from the defaults, so
 * nothing of an earlier file stays behind. The storage path and the file time are global, so the
 * fixture points them at its own folder and at a fixed moment.
 */
#include "client/config/UserConfig.h"
#include "core/app/Application.h"
#include "core/util/FileTime.h"
#include "platform/WallClock.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr int64_t kDay = 864000000000LL;

// Ends after the first of three equal unit blocks; the test that uses it appends the rest. The
// comparison is byte for byte, so blanks and line order count.
const char* const kDefaultDocument =
    "<userconfig>\n"
    "    <fastunitmovement>1</fastunitmovement>\n"
    "    <notifynewgame>1</notifynewgame>\n"
    "    <showmarkflag>1</showmarkflag>\n"
    "    <gametitle>new game</gametitle>\n"
    "    <gametype>1</gametype> <timeout>120</timeout> <level_min>1</level_min> <level_max>50</level_max>\n"
    "\n"
    "    <ignore_message_common>1</ignore_message_common>\n"
    "    <ignore_message_private>1</ignore_message_private>\n"
    "    <ignore_message_team>1</ignore_message_team>\n"
    "    <ignore_gamecreate>1</ignore_gamecreate>\n"
    "    <ignore_gamejoin>1</ignore_gamejoin>\n"
    "    <ignore_request>1</ignore_request>\n"
    "    <ignore_playerlist>1</ignore_playerlist>\n"
    "\n"
    "    <notify_friend_onlinestatus>1</notify_friend_onlinestatus>\n"
    "    <notify_friend_changelocation>1</notify_friend_changelocation>\n"
    "    <notify_friend_combatstatus>1</notify_friend_combatstatus>\n"
    "    <notify_friend_levelup>1</notify_friend_levelup>\n"
    "\n"
    "    <screen_description_welcome>0</screen_description_welcome>\n"
    "    <screen_description_storage>0</screen_description_storage>\n"
    "    <screen_description_trade>0</screen_description_trade>\n"
    "    <screen_description_stats>0</screen_description_stats>\n"
    "    <screen_description_lp_gamelist>0</screen_description_lp_gamelist>\n"
    "    <screen_description_lp_newgame>0</screen_description_lp_newgame>\n"
    "    <screen_description_lp_units>0</screen_description_lp_units>\n"
    "    <screen_description_lp_clan>0</screen_description_lp_clan>\n"
    "    <screen_description_lp_rank>0</screen_description_lp_rank>\n"
    "    <screen_description_lp_location>0</screen_description_lp_location>\n"
    "\n"
    "    <shopfavourite>\n"
    "    </shopfavourite>\n"
    "\n"
    "    <equipfavourite>\n"
    "      <unit>\n"
    "        <preset>\n"
    "          <slot>0</slot>\n"
    "          <slot>0</slot>\n"
    "          <slot>0</slot>\n"
    "        </preset>\n"
    "        <preset>\n"
    "          <slot>0</slot>\n"
    "          <slot>0</slot>\n"
    "          <slot>0</slot>\n"
    "        </preset>\n"
    "        <preset>\n"
    "          <slot>0</slot>\n"
    "          <slot>0</slot>\n"
    "          <slot>0</slot>\n"
    "        </preset>\n"
    "      </unit>\n";

class UserConfigTest : public testing::Test {
protected:
    UserConfigTest()
    {
        Application::Instance()->SetStoragePath(folder.Path() + "/");
        platform::SetFileTimeOverride(kNow);
    }

    // The override is global and would otherwise freeze the clock for tests that run later.
    ~UserConfigTest() override { platform::SetFileTimeOverride(std::nullopt); }

    // Loads a file of the given body inside the root element.
    bool LoadBody(const std::string& body)
    {
        folder.WriteFile("Nick.cfg", "<userconfig>" + body + "</userconfig>");
        return config.Load("Nick.cfg");
    }

    static constexpr int64_t kNow = 133000000000000000LL;
    TempFolder folder;
    IntrusivePtr<LogCapture> capture { LogCapture::AttachToMainLog() };
    UserConfig config;
};

TEST_F(UserConfigTest, DefaultsSaveByteForByte)
{
    std::string expected = kDefaultDocument;
    const std::string unitBlock = expected.substr(expected.find("      <unit>\n"));
    expected += unitBlock + unitBlock + "    </equipfavourite>\n</userconfig>\n";
    EXPECT_EQ(config.Format(), expected);
}

TEST_F(UserConfigTest, FileNameKeepsNickCharactersAndEscapesTheRest)
{
    EXPECT_EQ(UserConfig::MakeFileName("Nick_1-z"), "Nick_1-z.cfg");
    // Dots and slashes are escaped too, so a nick gives a plain file name without path parts.
    EXPECT_EQ(UserConfig::MakeFileName("../x"), "%2E%2E%2Fx.cfg");
    EXPECT_EQ(UserConfig::MakeFileName("a%b \xC0"), "a%25b%20%C0.cfg");
    // The explicit length keeps the zero byte in the string; built from the literal alone, it
    // would end after the a.
    EXPECT_EQ(UserConfig::MakeFileName(std::string("a\0b", 3)), "a%00b.cfg");
    EXPECT_FALSE(config.Load("../Nick.cfg"));
    EXPECT_TRUE(config.GetFileName().empty());
}

TEST_F(UserConfigTest, BadFilesLeaveTheDefaults)
{
    struct Case {
        const char* content;
        const char* message;
        int32_t level;
    };
    // Malformed XML gets the same warning as an empty file, while a readable document with the
    // wrong root is logged as an error.
    const Case cases[] = {
        { "", "Game configuration file is empty: default settings loaded", LogLevelWarning.value },
        { "<userconfig><timeout>50</userconfig>", "Game configuration file is empty: default settings loaded",
            LogLevelWarning.value },
        { "<config><timeout>50</timeout></config>", "Configuration file is corrupt: root tag must be <userconfig>",
            LogLevelError.value },
    };
    for (const Case& test : cases) {
        // Loads a valid 50 first, so that the 120 found afterwards shows the defaults being
        // restored and not merely left untouched.
        ASSERT_TRUE(LoadBody("<timeout>50</timeout>"));
        folder.WriteFile("Nick.cfg", test.content);
        capture->Clear();
        EXPECT_FALSE(config.Load("Nick.cfg")) << test.content;
        EXPECT_EQ(config.settings.timeout, UserSettings::kTimeoutMax) << test.content;
        EXPECT_TRUE(capture->ContainsAtLevel(test.message, test.level)) << test.content;
    }
    capture->Clear();
    // A missing file returns false as well, but without a log entry.
    EXPECT_FALSE(config.Load("Missing.cfg"));
    EXPECT_TRUE(capture->GetEntries().empty());
}

TEST_F(UserConfigTest, NumbersAreClamped)
{
    struct Case {
        const char* body;
        int16_t timeout;
        int8_t levelMin;
        int8_t levelMax;
    };
    // Values outside a range move to its nearest end, but a minimum above the maximum, 40 against
    // 30, resets both. A level is cut to eight bits before the check: 300 becomes 44, which is in
    // range. Text that is no number reads as 0 and then rises to the lower limit, 40 for the
    // timeout and 1 for the level.
    const Case cases[] = {
        { "<timeout>10</timeout>", 40, 1, 50 },
        { "<timeout>500</timeout>", 120, 1, 50 },
        { "<timeout>70000</timeout>", 120, 1, 50 },
        { "<level_min>0</level_min><level_max>60</level_max>", 120, 1, 50 },
        { "<level_min>40</level_min><level_max>30</level_max>", 120, 1, 50 },
        { "<level_min>20</level_min><level_max>30</level_max>", 120, 20, 30 },
        { "<level_min>300</level_min>", 120, 44, 50 },
        { "<timeout>x</timeout><level_max>abc</level_max>", 40, 1, 1 },
    };
    for (const Case& test : cases) {
        ASSERT_TRUE(LoadBody(test.body)) << test.body;
        EXPECT_EQ(config.settings.timeout, test.timeout) << test.body;
        EXPECT_EQ(config.settings.levelMin, test.levelMin) << test.body;
        EXPECT_EQ(config.settings.levelMax, test.levelMax) << test.body;
    }
}

TEST_F(UserConfigTest, BooleansAndOptionKeys)
{
    // 2 and "yes " with its blank are not accepted words and read as false, in place of the
    // default true. An unknown element does not fail the load.
    ASSERT_TRUE(LoadBody("<fastunitmovement>TRUE</fastunitmovement><notifynewgame>2</notifynewgame>"
                         "<showmarkflag>yes </showmarkflag><ignore_request>0</ignore_request>"
                         "<notify_friend_levelup>off</notify_friend_levelup>"
                         "<screen_description_lp_rank>Yes</screen_description_lp_rank><unknown>1</unknown>"));
    EXPECT_TRUE(config.settings.fastUnitMovement);
    EXPECT_FALSE(config.settings.notifyNewGame);
    EXPECT_FALSE(config.settings.showMarkFlag);
    // The arrays follow the order of the elements in the saved file: ignore_request is the sixth,
    // at index 5, and screen_description_lp_rank the ninth, at index 8.
    EXPECT_EQ(config.settings.ignore, (std::array<bool, 7> { true, true, true, true, true, false, true }));
    EXPECT_EQ(config.settings.notify, (std::array<bool, 4> { true, true, true, false }));
    EXPECT_TRUE(config.settings.descriptionShown[8]);
}

TEST_F(UserConfigTest, EachLoadStartsFromTheDefaults)
{
    ASSERT_TRUE(LoadBody("<gametitle>first</gametitle><ignore_gamejoin>0</ignore_gamejoin>"
                         "<shopfavourite><proto id=\"5\" date=\"" + std::to_string(kNow) + "\"/></shopfavourite>"));
    ASSERT_FALSE(config.GetShopFavourites().empty());
    // Other.cfg does not exist. The load fails, yet it still drops the old values and takes the
    // new name.
    EXPECT_FALSE(config.Load("Other.cfg"));
    EXPECT_EQ(config.settings.gameTitle, "new game");
    EXPECT_TRUE(config.settings.ignore[4]);
    EXPECT_TRUE(config.GetShopFavourites().empty());
    EXPECT_EQ(config.GetFileName(), "Other.cfg");
}

TEST_F(UserConfigTest, FavouritesLastSevenDays)
{
    const int64_t local = GetFileTimeNow(true);
    // Entry 7 is eight days old and dropped; the other is six days old and kept. Its id is cut to
    // 16 bits: 65542 - 65536 = 6.
    ASSERT_TRUE(LoadBody("<shopfavourite><proto id=\"7\" date=\"" + std::to_string(local - 8 * kDay)
        + "\"/><proto id=\"65542\" date=\"" + std::to_string(local - 6 * kDay) + "\"/></shopfavourite>"));
    EXPECT_EQ(config.GetShopFavourites(), (std::vector<uint16_t> { 6 }));
    // Id 0 is ignored, so the list gains 9 alone.
    config.TouchShopFavourite(0);
    config.TouchShopFavourite(9);
    EXPECT_EQ(config.GetShopFavourites(), (std::vector<uint16_t> { 6, 9 }));
    config.Save();
    const std::string saved = folder.ReadFile("Nick.cfg");
    // The date that was read is written back, so a save does not renew a favourite.
    EXPECT_NE(saved.find("      <proto id=\"6\" date=\"" + std::to_string(local - 6 * kDay) + "\" />\n"), std::string::npos);
    EXPECT_EQ(saved.find("id=\"7\""), std::string::npos);
}

TEST_F(UserConfigTest, EveryFieldAndPresetSurvivesASaveAndALoad)
{
    // The file does not exist; the call is made for the file name, without which Save writes
    // nothing.
    ASSERT_FALSE(config.Load("Nick.cfg"));
    UserSettings& settings = config.settings;
    // The fields below get values other than their defaults, so one that is not written or not
    // read back would show up in the comparison.
    settings.gameTitle = "a & b < c > d";
    settings.gameType = -70000;
    settings.timeout = 77;
    settings.levelMin = 3;
    settings.levelMax = 33;
    settings.fastUnitMovement = false;
    settings.notifyNewGame = false;
    settings.showMarkFlag = false;
    settings.ignore = { false, true, false, true, false, true, false };
    settings.notify = { false, true, true, false };
    settings.descriptionShown = { true, false, true, false, true, false, true, false, true, true };
    config.TouchShopFavourite(400);
    EquipPreset& preset = config.presets.Get(2, 1);
    // An item holds its id, five upgrades and three modifications; 65535 and 255 are the largest
    // values that uint16_t and uint8_t can hold.
    preset.items = { { 50001, { 1, 2, 3, 4, 65535 }, {} }, { 10001, {}, {} } };
    preset.items[0].modifications.ids = { 1, 2, 255 };
    preset.slotProtoIds = { 10001, 50001, -1 };
    config.presets.Get(0, 0).items = { { 49000, {}, {} } };
    const std::string saved = config.Format();
    config.Save();
    EXPECT_EQ(folder.ReadFile("Nick.cfg"), saved);

    UserConfig other;
    ASSERT_TRUE(other.Load("Nick.cfg"));
    // Comparing the formatted text covers the saved content at once; the checks below make sure
    // that the values themselves are right and not just written alike twice.
    EXPECT_EQ(other.Format(), saved);
    EXPECT_EQ(other.settings.gameTitle, "a & b < c > d");
    EXPECT_EQ(other.GetShopFavourites(), (std::vector<uint16_t> { 400 }));
    const EquipPreset& read = other.presets.Get(2, 1);
    ASSERT_EQ(read.items.size(), 2u);
    EXPECT_EQ(read.items[0].upgrades, (std::array<uint16_t, 5> { 1, 2, 3, 4, 65535 }));
    EXPECT_EQ(read.items[0].modifications.ids, (std::array<uint8_t, 3> { 1, 2, 255 }));
    EXPECT_EQ(read.slotProtoIds, (std::array<int32_t, 3> { 10001, 50001, -1 }));
    EXPECT_NE(saved.find("          <proto id=\"50001\" b0=\"1\" b1=\"2\" b2=\"3\" b3=\"4\" b4=\"65535\" m0=\"1\" "
                         "m1=\"2\" m2=\"255\" />\n"),
        std::string::npos);
}

TEST_F(UserConfigTest, PresetBlockKeepsThreeUnitsThreePresetsThreeSlots)
{
    std::string units;
    // Four of each are written and three are kept. The first slot encodes its position as unit *
    // 10 + preset, so the preset at indexes 1 and 0 must read 21, and a shifted one is noticed.
    for (int unit = 1; unit <= 4; ++unit) {
        units += "<unit>";
        for (int preset = 1; preset <= 4; ++preset)
            units += "<preset><slot>" + std::to_string(unit * 10 + preset) + "</slot><slot>2</slot><slot>3</slot>"
                "<slot>4</slot><proto id=\"" + std::to_string(unit) + "\" m0=\"300\"/></preset>";
        units += "</unit>";
    }
    ASSERT_TRUE(LoadBody("<equipfavourite><other/>" + units + "</equipfavourite>"));
    for (size_t unit = 0; unit < 3; ++unit) {
        for (size_t preset = 0; preset < 3; ++preset) {
            const EquipPreset& read = config.presets.Get(unit, preset);
            EXPECT_EQ(read.slotProtoIds[0], static_cast<int32_t>((unit + 1) * 10 + preset + 1));
            EXPECT_EQ(read.slotProtoIds[2], 3);
            ASSERT_EQ(read.items.size(), 1u);
            EXPECT_EQ(read.items[0].protoId, unit + 1);
            // The value is cut to eight bits: 300 - 256 = 44. The upgrades have no attributes in
            // the file and read as 0.
            EXPECT_EQ(read.items[0].modifications.ids[0], 44);
            EXPECT_EQ(read.items[0].upgrades[4], 0);
        }
    }
}

TEST_F(UserConfigTest, CodePageTitleKeepsTheFileReadable)
{
    ASSERT_FALSE(config.Load("Nick.cfg"));
    config.settings.gameTitle = "\xC8\xE3\xF0\xE0 \x80\xFF & Co";
    config.settings.gameType = 3;
    config.Save();
    // A byte above 127 is written as a character reference with its own value, 0xC8 as 200, so the
    // title stays plain ASCII in the file.
    EXPECT_NE(folder.ReadFile("Nick.cfg").find("<gametitle>&#200;&#227;&#240;&#224; &#128;&#255; &amp; Co</gametitle>"),
        std::string::npos);
    UserConfig other;
    ASSERT_TRUE(other.Load("Nick.cfg"));
    EXPECT_EQ(other.settings.gameTitle, "\xC8\xE3\xF0\xE0 \x80\xFF & Co");
    // The type follows the title in the file, so reading 3 shows that the parser got past the
    // title.
    EXPECT_EQ(other.settings.gameType, 3);
}

TEST_F(UserConfigTest, SavingWithoutAFileNameWritesNothing)
{
    config.Save();
    EXPECT_TRUE(capture->ContainsAtLevel("UserConfig: unable to save data: invalid filename.", LogLevelWarning.value));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST_F(UserConfigTest, SaveReplacesTheFileOwnerOnly)
{
    folder.WriteFile("Nick.cfg", "<userconfig><gametype>5</gametype></userconfig>");
    // Opens the old file to everyone, so the check below shows that the saved file gets its own
    // permissions and does not keep these.
    std::filesystem::permissions(folder / "Nick.cfg", std::filesystem::perms::all);
    ASSERT_TRUE(config.Load("Nick.cfg"));
    config.Save();
    EXPECT_TRUE(capture->ContainsAtLevel("* UserConfig saved to " + folder.Path() + "/Nick.cfg", LogLevelInfo.value));
    EXPECT_EQ(std::filesystem::status(folder / "Nick.cfg").permissions(),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The temporary file takes the place of the real one by a rename, so it must be gone after a
    // save.
    EXPECT_FALSE(std::filesystem::exists(folder / "Nick.cfg.tmp"));
    EXPECT_NE(folder.ReadFile("Nick.cfg").find("<gametype>5</gametype>"), std::string::npos);
}

TEST_F(UserConfigTest, SaveStoppedBeforeTheRenameLeavesTheOldFile)
{
    const std::string old = "<userconfig><gametype>5</gametype></userconfig>";
    folder.WriteFile("Nick.cfg", old);
    ASSERT_TRUE(config.Load("Nick.cfg"));
    config.settings.gameType = 6;
    // A directory under the temporary name keeps Save from creating that file. The old file is not
    // touched before the rename, so it must survive unchanged, and the log must not report a save.
    std::filesystem::create_directory(folder / "Nick.cfg.tmp");
    config.Save();
    EXPECT_EQ(folder.ReadFile("Nick.cfg"), old);
    EXPECT_TRUE(capture->ContainsAtLevel("UserConfig: unable to save data to " + folder.Path() + "/Nick.cfg",
        LogLevelError.value));
    EXPECT_FALSE(capture->Contains("* UserConfig saved to "));
}

}
