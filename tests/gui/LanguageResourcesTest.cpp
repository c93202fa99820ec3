/*
 * Checks how the language texts and fonts are chosen, loaded and looked up. The tests write small
 * language files into the working folder, set the configured language and the locale, and only
 * then create the resources, because the choice and the first load happen at creation. Log
 * messages are compared as well as results, so a capture is attached before creation where the
 * loading is under test, and after it where only lookups matter.
 */
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "gui/LanguageResources.h"
#include "media/SceneGraph.h"
#include "support/LogCapture.h"
#include "support/SceneGraphSetUp.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// msg.exit exists only here, which makes it the text that Russian has to borrow. msg.empty is
// present but has no content.
const char* const kEnglish = "<hierarchy><msg><exit>Quit?</exit><ok>OK</ok><empty></empty></msg>"
                             "<Screen><Shop><till>Till</till></Shop></Screen></hierarchy>";
// "Выход" and "ОК" in UTF-8; only the Russian file falls back to English.
const char* const kRussian = "<hierarchy><defaultlanguage>english.xml</defaultlanguage>"
                             "<msg><ok>\xD0\x9E\xD0\x9A</ok><quit>\xD0\x92\xD1\x8B\xD1\x85\xD0\xBE\xD0\xB4</quit></msg>"
                             "</hierarchy>";

// Each test case runs in a working folder of its own: the language folder is written there, never through
// a link to the project's data that another test of the same process left behind.
void WriteLanguageFile(const std::string& name, const std::string& content)
{
    // Removing a link leaves its target alone. The check of "data" comes first, because through a
    // linked data folder the files below would end up in the source tree.
    for (const char* linked : { "data", kLanguageFolder }) {
        if (std::filesystem::is_symlink(linked))
            std::filesystem::remove(linked);
    }
    std::filesystem::create_directories(kLanguageFolder);
    // The stream is a temporary, so the file is written and closed before the function returns.
    std::ofstream(std::string(kLanguageFolder) + "/" + name) << content;
}

void WriteBothLanguages()
{
    WriteLanguageFile("english.xml", kEnglish);
    WriteLanguageFile("russian1251.xml", kRussian);
    // A subfolder and a file of another type lie among the languages; neither may turn up as an
    // available language.
    std::filesystem::create_directories(std::string(kLanguageFolder) + "/spanish");
    WriteLanguageFile("readme.txt", "not a language");
}

void SetConfiguredLanguage(const std::string& language, bool detected, const char* locale)
{
    // The locale is read when a language has still to be detected, so this must run before the
    // resources are created.
    setenv("LC_ALL", locale, 1);
    ConfigData& settings = *Config::Instance()->data;
    settings.language = language;
    settings.languageDetected = detected;
}

TEST(LanguageResources, NamesAndIds)
{
    // The language is recognised by a part of the file name in any case, with prefix, code page
    // and extension around it. An unknown or empty name gives -1.
    EXPECT_EQ(LanguageIdFromName("rus_Russian1251.XML"), 12);
    EXPECT_EQ(LanguageIdFromName("english.xml"), 0);
    EXPECT_EQ(LanguageIdFromName("NEDERLANDS"), 7);
    EXPECT_EQ(LanguageIdFromName("xx"), -1);
    EXPECT_EQ(LanguageIdFromName(""), -1);
    EXPECT_EQ(LanguageName(12), "Russian");
    EXPECT_EQ(LanguageName(18), "Bulgarian");
    // Ids without a language of their own get the name English, so the result can be shown or
    // stored without a check.
    EXPECT_EQ(LanguageName(25), "English");
    EXPECT_EQ(LanguageName(-1), "English");
}

TEST(LanguageResources, ConfiguredLanguageWinsOnceDetected)
{
    WriteBothLanguages();
    // The German locale disagrees on purpose: once a language counts as detected, the system is no
    // longer asked, and no line about a preferred language is logged.
    SetConfiguredLanguage("Russian", true, "de_DE.UTF-8");
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    LanguageResources* resources = LanguageResources::Instance();

    EXPECT_EQ(resources->GetAvailable(), (std::set<int32_t> { 0, 12 }));
    EXPECT_TRUE(capture->Contains("Found resources for language: English"));
    EXPECT_TRUE(capture->Contains("Found resources for language: Russian"));
    EXPECT_FALSE(capture->Contains("Preferred language"));
    EXPECT_EQ(resources->GetCurrent(), 12);
    EXPECT_TRUE(capture->ContainsAtLevel("Code page: 1251", LogLevelInfo.value));
    EXPECT_TRUE(capture->Contains("Language file is loaded: data/language/russian1251.xml"));
    EXPECT_TRUE(capture->Contains("Default language: code page: 0"));
    EXPECT_TRUE(capture->Contains("Default language file is loaded: english.xml"));
    // Texts are converted from UTF-8 to the code page of the language: D0 9E D0 9A becomes CE CA
    // in code page 1251.
    EXPECT_EQ(resources->GetText("msg.ok"), "\xCE\xCA");
    EXPECT_EQ(resources->GetText("msg.quit"), "\xC2\xFB\xF5\xEE\xE4");
}

TEST(LanguageResources, SystemLanguageChosenUntilDetected)
{
    struct Case {
        const char* locale;
        int32_t chosen;
        const char* line;
    };
    // The configured language is Russian in all three cases but does not count, as it has not been
    // detected. German is a known language without a file here, so the choice falls to English, id
    // 0.
    const Case cases[] = {
        { "ru_RU.UTF-8", 12, "Preferred language is Russian" },
        { "de_DE.UTF-8", 0, "Preferred language is \"Deutsch\" but we don't have it" },
        { "en_US.UTF-8", 0, "Preferred language is English" },
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all("data");
        WriteBothLanguages();
        SetConfiguredLanguage("Russian", false, c.locale);
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        // An object of its own instead of the shared instance, so that the detection runs anew for
        // each case.
        LanguageResources resources;
        EXPECT_EQ(resources.GetCurrent(), c.chosen) << c.locale;
        EXPECT_TRUE(capture->ContainsAtLevel(c.line, LogLevelInfo.value)) << c.locale;
        // The outcome is stored in the settings and marked as detected, so the next start keeps it
        // whatever the locale.
        EXPECT_TRUE(Config::Instance()->data->languageDetected);
        EXPECT_EQ(Config::Instance()->data->language, LanguageName(c.chosen));
        EXPECT_TRUE(capture->Contains("Language switched to: " + LanguageName(c.chosen)));
        EXPECT_EQ(capture->Contains("Code page: "), c.chosen == 12) << c.locale;
    }
}

TEST(LanguageResources, TextsFallBackToTheDefaultLanguage)
{
    WriteBothLanguages();
    SetConfiguredLanguage("Russian", true, "C");
    LanguageResources* resources = LanguageResources::Instance();
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();

    // The second round shows that a borrowed text warns on each lookup and is not quietly
    // remembered.
    for (int i = 0; i < 2; ++i) {
        capture->Clear();
        EXPECT_EQ(resources->GetText("msg.exit"), "Quit?");
        EXPECT_TRUE(capture->ContainsAtLevel("Local resources not found: msg.exit. Default language used",
            LogLevelWarning.value));
    }
    capture->Clear();
    // Missing in both languages: the result is empty, and the warning does not mention the default
    // language.
    EXPECT_EQ(resources->GetText("msg.none"), "");
    EXPECT_TRUE(capture->ContainsAtLevel("Local resources not found: msg.none", LogLevelWarning.value));

    capture->Clear();
    // The root element's name may lead the key or be left out. An empty key gives an empty text
    // without a warning.
    EXPECT_EQ(resources->GetText("hierarchy.msg.ok"), "\xCE\xCA");
    EXPECT_EQ(resources->GetText("msg.ok"), "\xCE\xCA");
    EXPECT_EQ(resources->GetText("msg.ok"), "\xCE\xCA");
    EXPECT_EQ(resources->GetText(""), "");
    EXPECT_FALSE(capture->Contains("Local resources not found"));
}

TEST(LanguageResources, FoundTextsAreCachedUntilTheNextLoad)
{
    WriteBothLanguages();
    SetConfiguredLanguage("English", true, "C");
    LanguageResources* resources = LanguageResources::Instance();
    EXPECT_EQ(resources->GetText("Screen.Shop.till"), "Till");
    EXPECT_EQ(resources->GetText("msg.empty"), "");

    // The file changes on disk, but the text stays as it was loaded. Switching to the language
    // that is already current reads the file again and drops the old text.
    WriteLanguageFile("english.xml", "<hierarchy><Screen><Shop><till>Changed</till></Shop></Screen></hierarchy>");
    EXPECT_EQ(resources->GetText("Screen.Shop.till"), "Till");
    EXPECT_TRUE(resources->SwitchTo(0));
    EXPECT_EQ(resources->GetText("Screen.Shop.till"), "Changed");
}

TEST(LanguageResources, TranslateOnlyDollarTexts)
{
    WriteBothLanguages();
    SetConfiguredLanguage("English", true, "C");
    LanguageResources* resources = LanguageResources::Instance();
    struct Case {
        const char* text;
        const char* translated;
    };
    // Only a leading dollar sign asks for a lookup. When nothing is found the text comes back
    // whole, dollar sign included, so a missing key stays visible on the screen.
    const Case cases[] = { { "$msg.ok", "OK" }, { "$missing", "$missing" }, { "plain", "plain" }, { "$", "$" },
        { "", "" }, { "msg.ok", "msg.ok" } };
    for (const Case& c : cases)
        EXPECT_EQ(resources->Translate(c.text), c.translated) << c.text;
}

TEST(LanguageResources, LanguageWithoutAFileKeepsEmptyTexts)
{
    WriteLanguageFile("english.xml", kEnglish);
    SetConfiguredLanguage("English", true, "C");
    LanguageResources* resources = LanguageResources::Instance();
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    // The switch reports failure, yet Russian becomes the current language and is stored in the
    // settings; a caller that wants the old language back has to switch again.
    EXPECT_FALSE(resources->SwitchTo(12));
    EXPECT_TRUE(capture->ContainsAtLevel("Language data is corrupt", LogLevelError.value));
    EXPECT_TRUE(capture->Contains("Language data is corrupt: no file for Russian in data/language"));
    EXPECT_EQ(resources->GetCurrent(), 12);
    EXPECT_EQ(Config::Instance()->data->language, "Russian");
}

TEST(LanguageResources, NoLanguageFileStopsTheProgram)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    // With no language file at all, creating the resources already shuts the program down. The
    // object stays usable: its language is -1, its texts are empty, and the exit code remains 0.
    LanguageResources* resources = LanguageResources::Instance();
    EXPECT_TRUE(capture->ContainsAtLevel("Language resources not found: program stopped", LogLevelError.value));
    EXPECT_EQ(resources->GetCurrent(), -1);
    EXPECT_TRUE(capture->Contains("* Core shutdown"));
    EXPECT_EQ(Application::Instance()->GetExitCode(), 0);
    EXPECT_EQ(resources->GetText("msg.ok"), "");
}

TEST(LanguageResources, FontsBySlotFromFilesAndAliases)
{
    // Only the interface folder is linked, so the language folder beside it is a real one that the
    // test may write to.
    ASSERT_EQ(LinkProjectData({ "-gui" }), "");
    WriteLanguageFile("english.xml",
        "<hierarchy><font1>/-gui/fonts/small.xml</font1><font3>/-gui/fonts/bold.xml</font3>"
        "<fontalias2>normal</fontalias2><fontalias3>title</fontalias3></hierarchy>");
    TempFolder storage;
    // The scene graph has to run before the resources are created, since the fonts are loaded
    // along with the language.
    ASSERT_TRUE(StartSceneGraph(storage)->IsInitialised());
    SetConfiguredLanguage("English", true, "C");
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    LanguageResources* resources = LanguageResources::Instance();

    EXPECT_TRUE(capture->Contains("Loading font file: /-gui/fonts/small.xml"));
    EXPECT_TRUE(capture->Contains("Loading font alias: normal, font file: /-gui/fonts/normal.xml"));
    EXPECT_TRUE(capture->Contains("Loading font alias: title, font file: /-gui/fonts/title.xml"));
    // Slots count from 0 and the tags from 1: font1 fills slot 0 and fontalias2 slot 1. Slot 2 is
    // named by both font3 and fontalias3. A slot outside the filled ones, negative or too large,
    // gives no font.
    for (int32_t slot : { 0, 1, 2 }) {
        ASSERT_TRUE(resources->GetFont(slot)) << slot;
        EXPECT_EQ(resources->GetFont(slot)->fontType, slot);
        EXPECT_GT(resources->GetFont(slot)->lineHeight, 0) << slot;
    }
    EXPECT_FALSE(resources->GetFont(3));
    EXPECT_FALSE(resources->GetFont(5));
    EXPECT_FALSE(resources->GetFont(-1));
}

TEST(LanguageResources, FontsWithoutAFileAreNamedWithTheirLanguageFile)
{
    struct Case {
        std::string fonts;
        std::string error;
    };
    const Case cases[] = {
        { "<fontalias1>nosuchfont</fontalias1>",
            "Font alias nosuchfont of data/language/english.xml not found in data/-gui/_repository.xml" },
        { "<font1></font1>", "No font file in <font1> of data/language/english.xml" },
    };
    ASSERT_EQ(LinkProjectData({ "-gui" }), "");
    // A language file without fonts gives a clean start; the broken font entries are then loaded
    // one by one.
    WriteLanguageFile("english.xml", "<hierarchy></hierarchy>");
    TempFolder storage;
    ASSERT_TRUE(StartSceneGraph(storage)->IsInitialised());
    SetConfiguredLanguage("English", true, "C");
    LanguageResources* resources = LanguageResources::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fonts);
        WriteLanguageFile("english.xml", "<hierarchy>" + c.fonts + "</hierarchy>");
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        // A font that cannot be found does not fail the load of the language.
        EXPECT_TRUE(resources->Load("English"));
        EXPECT_TRUE(capture->ContainsAtLevel(c.error, LogLevelError.value)) << capture->AllText();
        // The loader must not go on with an empty file name, which would log a second error that
        // names nothing.
        EXPECT_FALSE(capture->Contains("Unable load font from file: \n")) << capture->AllText();
        EXPECT_FALSE(capture->Contains("Unable to load data from file \n")) << capture->AllText();
        // The slot still holds a font object, with a line height of 0, so users of the slot find
        // no null pointer but must cope with a height of 0.
        ASSERT_TRUE(resources->GetFont(0));
        EXPECT_EQ(resources->GetFont(0)->lineHeight, 0);
    }
}

}
