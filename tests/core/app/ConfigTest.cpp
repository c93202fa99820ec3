/*
 * Checks the settings file config.xml through the life of a Config object: building one loads the
 * file, Save writes it, and destroying one writes it again. Many tests therefore keep a Config in
 * an inner block and look at the file after the block ends. The fixture gives each test its own
 * storage folder and a log capture, since bad input is reported by log messages while loading goes
 * on with usable values. A second Config built on the saved file shows what survives a round trip.
 */
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The file is compared byte for byte, so tag order, tabs, the space before the closing tag and the
// six decimals of the volumes all matter. The optional loader and addressfilehost tags are absent
// because they hold their defaults.
const std::string kDefaultFile = "<config>\n"
                                 "\t\t<language></language>\n"
                                 "\t\t<soundvolume>0.500000</soundvolume>\n"
                                 "\t\t<musicvolume>0.500000</musicvolume>\n"
                                 "\t\t<maxfps>300</maxfps>\n"
                                 "\t\t<fullscreen>1</fullscreen>\n"
                                 "\t\t<windowwidth>800</windowwidth>\n"
                                 "\t\t<windowheight>600</windowheight>\n"
                                 "\t\t<systemcursor>1</systemcursor>\n"
                                 "\t\t<languagedetected>0</languagedetected>\n"
                                 "\t\t<debuginfo>0</debuginfo>\n"
                                 "\t\t<homelink>"
    + std::string(kDefaultHomeLink) + "</homelink>\n"
                                      " </config>\n";

class ConfigTest : public testing::Test {
protected:
    // Config loads in its constructor, so the storage path and the capture must be in place before
    // a test body builds one.
    void SetUp() override
    {
        Application::Instance()->SetStoragePath(storage.Path() + "/");
        capture = LogCapture::AttachToMainLog();
    }

    // The volumes can be compared exactly because 0.5 has an exact float representation.
    static void ExpectDefaults(const ConfigData& data)
    {
        EXPECT_TRUE(data.fullScreen);
        EXPECT_EQ(data.windowWidth, 800);
        EXPECT_EQ(data.windowHeight, 600);
        EXPECT_TRUE(data.systemCursor);
        EXPECT_FALSE(data.languageDetected);
        EXPECT_FALSE(data.debugInfo);
        EXPECT_EQ(data.language, "");
        EXPECT_EQ(data.maxFps, 300);
        EXPECT_EQ(data.soundVolume, 0.5f);
        EXPECT_EQ(data.musicVolume, 0.5f);
        EXPECT_EQ(data.homeLink, kDefaultHomeLink);
    }

    // Fixture members outlive the locals of a test body, so a Config destroyed at the end of a
    // test still finds its storage folder for the last save.
    TempFolder storage;
    IntrusivePtr<LogCapture> capture;
};

TEST_F(ConfigTest, NoFileGivesDefaultsAndACompleteFileAtExit)
{
    {
        // No Save call is made here: the file checked below comes from the destructor at the end
        // of this block.
        Config config;
        ExpectDefaults(*config.data);
        EXPECT_TRUE(capture->ContainsAtLevel("Loading config from config.xml...", LogLevelInfo.value));
        EXPECT_TRUE(capture->ContainsAtLevel("Configuration file is not found: default settings loaded", LogLevelWarning.value));
    }
    EXPECT_EQ(storage.ReadFile("config.xml"), kDefaultFile);
    // Saving goes through a temporary file, which must not remain after a successful save.
    EXPECT_FALSE(std::filesystem::exists(storage / "config.xml.tmp"));
    struct stat info {};
    ASSERT_EQ(stat((storage / "config.xml").c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: the owner may read and write,
    // group and others have no access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ConfigTest, ReadsEveryTag)
{
    // Tags in any order, white space around numbers, repeated and unknown tags.
    storage.WriteFile("config.xml", "<config>\n"
                                    "  <homelink>http://shop.example/?a=1&amp;b=2</homelink>\n"
                                    "  <maxfps>  60</maxfps>\n"
                                    "  <fullscreen>0</fullscreen>\n"
                                    "  <windowwidth>1024</windowwidth><windowheight>768</windowheight>\n"
                                    "  <systemcursor>true</systemcursor>\n"
                                    "  <languagedetected>1</languagedetected><debuginfo>2</debuginfo>\n"
                                    "  <language> russian </language>\n"
                                    "  <soundvolume>0.75</soundvolume><musicvolume>abc</musicvolume>\n"
                                    "  <maxfps>75</maxfps>\n"
                                    "  <colour>red</colour>\n"
                                    "</config>\n");
    // Text and numbers are treated differently: the spaces around the language are kept, those
    // before 60 are skipped. Flags are read as numbers, so 2 counts as true, and entities such as
    // &amp; are decoded in the home link.
    Config config;
    const ConfigData& data = *config.data;
    EXPECT_EQ(data.homeLink, "http://shop.example/?a=1&b=2");
    EXPECT_EQ(data.maxFps, 75); // the last of a repeated tag
    EXPECT_FALSE(data.fullScreen);
    EXPECT_EQ(data.windowWidth, 1024);
    EXPECT_EQ(data.windowHeight, 768);
    EXPECT_FALSE(data.systemCursor); // the word true is not a number
    EXPECT_TRUE(data.languageDetected);
    EXPECT_TRUE(data.debugInfo);
    EXPECT_EQ(data.language, " russian ");
    EXPECT_EQ(data.soundVolume, 0.75f);
    EXPECT_EQ(data.musicVolume, 0.5f); // not a number: the default stays
    EXPECT_TRUE(capture->ContainsAtLevel("Setting <musicvolume> is not a number: \"abc\"; 0.5 kept", LogLevelWarning.value));
    EXPECT_TRUE(capture->ContainsAtLevel("Unknown tag in config: <colour>", LogLevelWarning.value));
    EXPECT_TRUE(capture->ContainsAtLevel("Loading config done.", LogLevelInfo.value));
}

TEST_F(ConfigTest, ManyUnknownTagsLogAFewAndACount)
{
    std::string tags;
    for (int i = 0; i < 10000; ++i)
        tags += "<junk" + std::to_string(i) + "/>";
    // The known tag comes after all the unknown ones, which shows that the limit cuts down the
    // messages and not the reading.
    storage.WriteFile("config.xml", "<config>" + tags + "<maxfps>75</maxfps></config>\n");
    Config config;
    EXPECT_EQ(config.data->maxFps, 75);
    int warnings = 0;
    for (const LogCapture::Entry& entry : capture->GetEntries())
        warnings += entry.level == LogLevelWarning.value;
    // Five tags, junk0 to junk4, are named one by one and a sixth message sums up the rest: 10000
    // - 5 = 9995.
    EXPECT_EQ(warnings, 6);
    EXPECT_TRUE(capture->ContainsAtLevel("Unknown tag in config: <junk4>", LogLevelWarning.value));
    EXPECT_TRUE(capture->ContainsAtLevel("Unknown tags in config: 9995 more not shown", LogLevelWarning.value));
}

// Each case is checked twice, on the value loaded from the handwritten file and on the value
// loaded again after the first Config has saved it.
TEST_F(ConfigTest, NumbersAreReadWholeAndClampedToWhatWorks)
{
    struct Case {
        const char* tag;
        std::string text;
        double value;
        const char* warning; // empty: none
    };
    // Window sizes and volumes are moved to the nearest limit, so a width of 99999 becomes 16384.
    // The frame limit differs at its lower end: 0 and -5 keep the default 300 instead of becoming
    // 1, though 1e999 still becomes 1000. A fraction is cut off, so 999.5 gives 999 without a
    // warning. Trailing letters, hexadecimal and empty text are not numbers and keep the default.
    const Case cases[] = {
        { "windowwidth", "1024", 1024, "" },
        { "windowwidth", "-99999999999999999999", 640, "Setting <windowwidth> is out of range 640..16384: \"-99999999999999999999\"; 640 taken" },
        { "windowwidth", "99999", 16384, "Setting <windowwidth> is out of range 640..16384: \"99999\"; 16384 taken" },
        { "windowheight", "0", 480, "Setting <windowheight> is out of range 480..16384: \"0\"; 480 taken" },
        { "windowheight", "1e999", 16384, "Setting <windowheight> is out of range 480..16384: \"1e999\"; 16384 taken" },
        { "soundvolume", "-1e20", 0, "Setting <soundvolume> is out of range 0..1: \"-1e20\"; 0 taken" },
        { "musicvolume", "2.5", 1, "Setting <musicvolume> is out of range 0..1: \"2.5\"; 1 taken" },
        { "musicvolume", " 0.25 ", 0.25, "" },
        { "maxfps", "1e999", 1000, "Setting <maxfps> is out of range 1..1000: \"1e999\"; 1000 taken" },
        { "maxfps", "999.5", 999, "" },
        { "maxfps", "-5", 300, "Setting <maxfps> is out of range 1..1000: \"-5\"; 300 kept" },
        { "maxfps", "0", 300, "Setting <maxfps> is out of range 1..1000: \"0\"; 300 kept" },
        { "maxfps", "60abc", 300, "Setting <maxfps> is not a number: \"60abc\"; 300 kept" },
        { "maxfps", "", 300, "Setting <maxfps> is not a number: \"\"; 300 kept" },
        { "windowwidth", "0x400", 800, "Setting <windowwidth> is not a number: \"0x400\"; 800 kept" },
    };
    // Tags not named here fall through to maxFps, so a case for another setting needs its own
    // branch. The casts give all returns the type double, as a lambda with a deduced return type
    // requires.
    auto field = [](const ConfigData& data, const std::string& tag) {
        if (tag == "windowwidth")
            return double(data.windowWidth);
        if (tag == "windowheight")
            return double(data.windowHeight);
        if (tag == "soundvolume")
            return double(data.soundVolume);
        if (tag == "musicvolume")
            return double(data.musicVolume);
        return double(data.maxFps);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.text);
        const std::string element = std::string("<") + c.tag + ">" + c.text + "</" + c.tag + ">";
        storage.WriteFile("config.xml", "<config>" + element + "</config>\n");
        // The capture collects messages across rounds, and without this a warning from an earlier
        // case could satisfy or break the checks of the next one.
        capture->Clear();
        {
            Config config;
            EXPECT_FLOAT_EQ(field(*config.data, c.tag), c.value);
            // An accepted value must also be silent: no message starting with the setting prefix
            // may appear.
            if (*c.warning)
                EXPECT_TRUE(capture->ContainsAtLevel(c.warning, LogLevelWarning.value)) << capture->AllText();
            else
                EXPECT_FALSE(capture->Contains("Setting <")) << capture->AllText();
        }
        // What is saved is what was taken.
        Config saved;
        EXPECT_FLOAT_EQ(field(*saved.data, c.tag), c.value);
    }
}

TEST_F(ConfigTest, TextFieldsSurviveSaveAndLoad)
{
    {
        Config config;
        config.data->homeLink = "http://site.example/?x=1&y=<2>";
        config.data->language = "a&b<c>";
        config.data->soundVolume = 0.75f;
        EXPECT_TRUE(config.Save());
        // Escaping is for the file alone. If Save changed the text in memory, the save by the
        // destructor would escape it a second time.
        EXPECT_EQ(config.data->homeLink, "http://site.example/?x=1&y=<2>");
    }
    std::string file = storage.ReadFile("config.xml");
    EXPECT_NE(file.find("<homelink>http://site.example/?x=1&amp;y=&lt;2&gt;</homelink>"), std::string::npos) << file;
    EXPECT_NE(file.find("<soundvolume>0.750000</soundvolume>"), std::string::npos);

    // Clearing here limits the last check to the messages of the reload.
    capture->Clear();
    Config reloaded;
    EXPECT_EQ(reloaded.data->homeLink, "http://site.example/?x=1&y=<2>");
    EXPECT_EQ(reloaded.data->language, "a&b<c>");
    EXPECT_EQ(reloaded.data->soundVolume, 0.75f);
    EXPECT_FALSE(capture->ContainsAtLevel("default settings loaded", LogLevelWarning.value));
}

TEST_F(ConfigTest, BadFilesKeepTheDefaults)
{
    struct Case {
        std::string content;
        std::string message;
        int32_t level;
    };
    // The second file has an unclosed maxfps tag and is reported as empty, with the same warning
    // as a file of no length. The third is well formed but has the wrong root, which is an error,
    // and its maxfps of 60 must not be taken.
    const Case cases[] = {
        { "", "Configuration file is empty: default settings loaded", LogLevelWarning.value },
        { "<config><maxfps>60</config>", "Configuration file is empty: default settings loaded", LogLevelWarning.value },
        { "<settings><maxfps>60</maxfps></settings>", "Configuration file is corrupt: root tag must be <config>", LogLevelError.value },
    };
    for (const Case& test : cases) {
        storage.WriteFile("config.xml", test.content);
        capture->Clear();
        // This Config writes the defaults over the bad file when the round ends, so each round
        // writes its own content first.
        Config config;
        ExpectDefaults(*config.data);
        EXPECT_TRUE(capture->ContainsAtLevel(test.message, test.level)) << test.content;
    }
}

TEST_F(ConfigTest, FailedSaveKeepsTheOldFile)
{
    storage.WriteFile("config.xml", "<config><maxfps>60</maxfps></config>");
    // A directory under the temporary name blocks both the explicit Save and the one in the
    // destructor. The file is read after the block, so the old content must survive both attempts.
    std::filesystem::create_directory(storage / "config.xml.tmp"); // the temporary file cannot be created
    {
        Config config;
        config.data->maxFps = 30;
        EXPECT_FALSE(config.Save());
    }
    EXPECT_EQ(storage.ReadFile("config.xml"), "<config><maxfps>60</maxfps></config>");
}

TEST_F(ConfigTest, FallsBackToTheWorkingFolderForLoadingOnly)
{
    TempFolder working;
    working.WriteFile("config.xml", "<config><maxfps>42</maxfps></config>");
    // The working folder belongs to the whole process, so it is remembered here and put back for
    // the tests that follow.
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(working.Path());
    {
        Config config;
        EXPECT_EQ(config.data->maxFps, 42);
        EXPECT_TRUE(capture->ContainsAtLevel("Loading config from config.xml...", LogLevelInfo.value));
    }
    std::filesystem::current_path(previous);
    // The value 42 was read from the working folder but is saved to the storage folder, and the
    // file it came from stays as it was.
    EXPECT_EQ(working.ReadFile("config.xml"), "<config><maxfps>42</maxfps></config>");
    EXPECT_NE(storage.ReadFile("config.xml").find("<maxfps>42</maxfps>"), std::string::npos);
}

}

namespace {

TEST_F(ConfigTest, OptionalSettingsAreKeptOnlyWhenSet)
{
    struct Case {
        const char* tag;
        // A pointer to member lets one loop read and reset a different field of ConfigData in each
        // round.
        std::string ConfigData::*field;
        const char* byDefault;
    };
    const Case cases[] = {
        { "loader", &ConfigData::loaderPath, "" },
        { "addressfilehost", &ConfigData::addressFileHost, kAddressFileHost },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // The element is written in escaped form, so the same string serves as input and as the
        // text expected in the saved file.
        const std::string element = std::string("<") + c.tag + ">host &amp; co</" + c.tag + ">";
        storage.WriteFile("config.xml", "<config>" + element + "</config>\n");
        {
            Config config;
            EXPECT_EQ((*config.data).*c.field, "host & co");
            EXPECT_FALSE(capture->Contains("Unknown tag in config"));
        }
        std::string saved = storage.ReadFile("config.xml");
        // The search includes the closing root tag, which fixes the place of an optional setting:
        // last in the file, after the regular ones.
        EXPECT_NE(saved.find("\t\t" + element + "\n </config>\n"), std::string::npos) << saved;
        {
            // The second Config reads back the saved value and then sets the field to its default,
            // so that its destructor writes a file without the tag.
            Config config;
            EXPECT_EQ((*config.data).*c.field, "host & co");
            (*config.data).*c.field = c.byDefault;
        }
        // The search text has no closing bracket, so the tag would be found in any form, even as
        // an empty element.
        EXPECT_EQ(storage.ReadFile("config.xml").find(std::string("<") + c.tag), std::string::npos);
    }
}

}
