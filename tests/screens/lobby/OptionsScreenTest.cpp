/*
 * Works the options screen with clicks and frames and checks that a change reaches the
 * configuration, the user's flags, the sounds, the language and the window. Rows take their values
 * when the screen opens, so a test prepares the settings first, then opens the screen, clicks and
 * looks at the result. Changes apply at the click, while the files are checked after a button has
 * closed the screen and enough frames have run for it to leave the stack. The remembered tab and
 * the settings are shared between tests, so SetUp puts them back. The last test needs no screen
 * and checks the list of window sizes alone.
 */
#include "client/config/UserConfig.h"
#include "core/app/Config.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "screens/lobby/CreditsScreen.h"
#include "screens/lobby/OptionsScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "sound/SoundRepository.h"
#include "support/LobbyScreenStage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace options_screen_test {

constexpr int32_t kEnglish = 0;
// This is the language's number in the resources, not its place in the row: there Russian has
// index 1.
constexpr int32_t kRussian = 12;
// One sound and one playlist stand for their volume groups, so a test can see which group a change
// has reached.
constexpr const char* kSoundPath = "/sound/mouseover.ogg";
constexpr const char* kMusicPath = "/sound/menumusic.xml";

// A file that cannot be opened gives an empty text, so a search in it fails the test. Binary mode
// keeps the bytes as they were written.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// The options screen on a session with the scripted peer, the GUI on a window of the default size; the project's
// sounds loaded so that the volume rows reach them.
class OptionsScreenTest : public LobbyScreenStage {
protected:
    // The macro around StartStage is needed because a fatal failure inside a called function
    // leaves only that function. Without it SetUp would go on with a half-built stage.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStage());
        // The tab outlives its screen, so without this a test would start on the page the previous
        // one left open.
        OptionsScreen::CurrentTab = 1;
        ASSERT_TRUE(SoundRepository::Instance()->LoadPreloadList("/sound/preload.xml"));
        ConfigData& settings = *Config::Instance()->data;
        settings.soundVolume = 0.5f;
        settings.musicVolume = 0.5f;
        settings.systemCursor = true;
        settings.windowWidth = 800;
        settings.windowHeight = 600;
        SceneGraph::Instance()->SetWindowed(true);
    }

    // The screen takes in the current settings here. A test that changes them later by hand would
    // not see its rows follow.
    IntrusivePtr<OptionsScreen> Open()
    {
        auto screen = MakeCounted<OptionsScreen>();
        EXPECT_TRUE(screen->IsLoaded());
        Show(screen);
        return screen;
    }

    // Clicks one of a row's parts after showing its page.
    void ClickRow(const IntrusivePtr<OptionsScreen>& screen, int32_t row, const char* part)
    {
        // The assertion leaves this helper alone, not the calling test, so a missing row is
        // reported and nothing is clicked.
        IntrusivePtr<GUIComponent> option = screen->GetComponent("option" + std::to_string(row));
        ASSERT_TRUE(option) << row;
        for (int32_t tab = 1; tab <= OptionsScreen::kTabCount; ++tab) {
            IntrusivePtr<GUIComponent> page = screen->GetPage(tab);
            // A page that holds this very component gets its tab clicked, unless it is already
            // open. The current tab is disabled and its row can be reached at once.
            if (page && page->FindChild(option->name, true) == option && OptionsScreen::CurrentTab != tab)
                Click(screen->GetTab(tab));
        }
        Click(option->FindChild(part, true));
    }

    // Closing takes some frames, so this runs them until the screen has left the stack. The limit
    // of 100 turns a screen that never closes into a failed check instead of an endless loop.
    bool RunUntilGone(const IntrusivePtr<Screen>& screen)
    {
        for (int frame = 0; frame < 100 && OnStack(screen); ++frame)
            Frame();
        return !OnStack(screen);
    }

    // A missing row and a row without a value component both give a question mark, which matches
    // no expected caption.
    static std::string ValueText(const IntrusivePtr<OptionsScreen>& screen, int32_t row)
    {
        const OptionsScreen::OptionRow* found = screen->GetRow(row);
        return found && found->value ? found->value->GetCaption() : "?";
    }

    // Bound when the fixture is built, before SetUp runs, so the configuration must keep the same
    // data object for the whole test.
    ConfigData& settings { *Config::Instance()->data };
};

TEST_F(OptionsScreenTest, EveryRowOfTheLayoutShowsItsCurrentValue)
{
    settings.soundVolume = 0.99f;
    settings.musicVolume = 0.2f;
    UserConfig::Instance()->settings.notify[1] = false;
    IntrusivePtr<OptionsScreen> screen = Open();
    EXPECT_EQ(screen->name, "OptionsScreen");
    for (int32_t row = 1; row <= OptionsScreen::kRowCount; ++row) {
        // The table has gaps: rows 1 to 17, 30 and 31 exist, and the numbers between must give
        // null rather than an empty row.
        const bool inTable = row <= 17 || row == 30 || row == 31;
        ASSERT_EQ(screen->GetRow(row) != nullptr, inTable) << row;
        if (inTable) {
            EXPECT_EQ(screen->GetRow(row)->texts.size() > 1, true) << row;
        }
    }
    // 15 x volume, truncated.
    EXPECT_EQ(screen->GetRow(1)->index, 14);
    // 0.99 times 15 is 14.85, cut to 14, so the marker stands behind 14 dots with one dot left.
    EXPECT_EQ(ValueText(screen, 1), "..............|.");
    EXPECT_EQ(screen->GetRow(2)->index, 3);
    EXPECT_EQ(ValueText(screen, 3), "English");
    EXPECT_EQ(ValueText(screen, 4), Text("yes"));
    EXPECT_EQ(ValueText(screen, 5), Text("Screen.Options.modeWindowed"));
    EXPECT_EQ(ValueText(screen, 6), "800x600");
    EXPECT_EQ(ValueText(screen, 7), CheckboxCaptions[1]);
    // Row 8 shows the second notice flag, which was switched off before opening. Caption 0 is off
    // and caption 1 is on.
    EXPECT_EQ(ValueText(screen, 8), CheckboxCaptions[0]);
    // The warning belongs to a changed window size and must not show on a freshly opened screen.
    EXPECT_FALSE(screen->GetWarnText()->IsVisible());
}

// Steps 0 to 15 make 16 places for the marker among 15 dots, so the text is 16 characters long at
// both ends of the range.
TEST_F(OptionsScreenTest, VolumeTextsAreFifteenDotsWithTheMarker)
{
    EXPECT_EQ(OptionsScreen::VolumeText(0), "|...............");
    EXPECT_EQ(OptionsScreen::VolumeText(1), ".|..............");
    EXPECT_EQ(OptionsScreen::VolumeText(15), "...............|");
}

TEST_F(OptionsScreenTest, TheStepperClampsTheVolumesWrapsTheRestAndAppliesAtOnce)
{
    struct Case {
        const char* what;
        int32_t row;
        // Runs before the screen opens, so that the row starts from this value.
        std::function<void()> start;
        const char* part;
        // The expected place in the row's texts after one click. Its meaning depends on the row:
        // for the flags 1 is on, but for the system cursor 0 is yes, and for the window mode 0 is
        // full screen.
        int32_t index;
        std::function<void(const IntrusivePtr<OptionsScreen>&)> check;
    };
    SoundRepository* sounds = SoundRepository::Instance();
    const Case cases[] = {
        { "sound at 15 stays", 1, [this] { settings.soundVolume = 1.0f; }, "incbutton", 15,
            [&](const auto&) {
                // A volume stops at its ends. If it wrapped like the other rows, one click too
                // many would turn full volume into silence.
                EXPECT_FLOAT_EQ(settings.soundVolume, 1.0f);
                EXPECT_FLOAT_EQ(sounds->GetSound(kSoundPath)->GetVolume(), 1.0f);
            } },
        { "sound at 0 stays", 1, [this] { settings.soundVolume = 0.0f; }, "decbutton", 0,
            [&](const auto&) {
                EXPECT_FLOAT_EQ(settings.soundVolume, 0.0f);
                EXPECT_FLOAT_EQ(sounds->GetSound(kSoundPath)->GetVolume(), 0.0f);
            } },
        { "music up by a step", 2, [this] { settings.musicVolume = 0.5f; }, "incbutton", 8,
            [&](const auto&) {
                // The start value 0.5 gives 7.5 steps, cut to 7, and one click makes it 8. The
                // setting becomes 8/15, about 0.533, not 0.5 plus a fifteenth.
                EXPECT_FLOAT_EQ(settings.musicVolume, 8.0f / 15.0f);
                EXPECT_FLOAT_EQ(sounds->GetPlaylist(kMusicPath)->GetVolume(), 8.0f / 15.0f);
                EXPECT_FLOAT_EQ(sounds->GetSound(kSoundPath)->GetVolume(), 0.5f) << "sounds keep theirs";
            } },
        { "music down from 0 stays", 2, [this] { settings.musicVolume = 0.0f; }, "decbutton", 0,
            [&](const auto&) { EXPECT_FLOAT_EQ(settings.musicVolume, 0.0f); } },
        { "language forward", 3, [] { LanguageResources::Instance()->SwitchTo(kEnglish); }, "incbutton", 1,
            [&](const auto&) {
                // The row has two languages, so a step forward and a step back from English both
                // end at index 1. The configuration stores the name, not the number.
                EXPECT_EQ(LanguageResources::Instance()->GetCurrent(), kRussian);
                EXPECT_EQ(settings.language, "Russian");
            } },
        { "language back wraps", 3, [] { LanguageResources::Instance()->SwitchTo(kEnglish); }, "decbutton", 1,
            [&](const auto&) { EXPECT_EQ(LanguageResources::Instance()->GetCurrent(), kRussian); } },
        { "cursor off", 4, [this] { settings.systemCursor = true; }, "incbutton", 1,
            [&](const auto&) {
                EXPECT_FALSE(settings.systemCursor);
                // The setting and the scene graph are both checked, since the cursor must change
                // at the click and not at the next start.
                EXPECT_FALSE(SceneGraph::Instance()->IsSystemCursorShown());
            } },
        { "cursor on by the value", 4, [] { SceneGraph::Instance()->SetSystemCursor(false); }, "value", 0,
            [&](const auto&) { EXPECT_TRUE(SceneGraph::Instance()->IsSystemCursorShown()); } },
        { "notice flag off", 7, [] { UserConfig::Instance()->settings.notify[0] = true; }, "incbutton", 0,
            [&](const auto&) { EXPECT_FALSE(UserConfig::Instance()->settings.notify[0]); } },
        { "ignore flag on", 11, [] { UserConfig::Instance()->settings.ignore[0] = false; }, "decbutton", 1,
            [&](const auto&) { EXPECT_TRUE(UserConfig::Instance()->settings.ignore[0]); } },
        { "player list flag by the value", 17, [] { UserConfig::Instance()->settings.ignore[6] = true; }, "value", 0,
            [&](const auto&) { EXPECT_FALSE(UserConfig::Instance()->settings.ignore[6]); } },
        { "fast movement off", 30, [] { UserConfig::Instance()->settings.fastUnitMovement = true; }, "incbutton", 0,
            [&](const auto&) { EXPECT_FALSE(UserConfig::Instance()->settings.fastUnitMovement); } },
        { "new games notice on", 31, [] { UserConfig::Instance()->settings.notifyNewGame = false; }, "incbutton", 1,
            [&](const auto&) { EXPECT_TRUE(UserConfig::Instance()->settings.notifyNewGame); } },
        // The window keeps its size and the clicks their places until the last case.
        { "full screen back to windowed", 5, [this] { settings.fullScreen = true; }, "decbutton", 1,
            [&](const auto&) {
                // Full screen is index 0, so a step back wraps to the last index, 1, which is
                // windowed.
                EXPECT_FALSE(settings.fullScreen);
                EXPECT_TRUE(SceneGraph::Instance()->IsWindowed());
            } },
        { "windowed wraps to full screen", 5, [] { SceneGraph::Instance()->SetWindowed(true); }, "incbutton", 0,
            [&](const auto&) {
                EXPECT_TRUE(settings.fullScreen);
                EXPECT_FALSE(SceneGraph::Instance()->IsWindowed());
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenManager::Instance()->RemoveAll();
        // A frame after the removal lets the manager finish with the old screen before the next
        // case opens its own.
        Frame();
        // Both groups go back to the middle, because the music case expects the sounds to stand at
        // 0.5 and earlier cases have moved them to 1 and 0.
        sounds->SetVolume(0.5f, SoundRepository::kSoundGroup);
        sounds->SetVolume(0.5f, SoundRepository::kMusicGroup);
        c.start();
        IntrusivePtr<OptionsScreen> screen = Open();
        ClickRow(screen, c.row, c.part);
        const OptionsScreen::OptionRow* row = screen->GetRow(c.row);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->index, c.index);
        // The caption must come from the same index as the stored one, so a row that steps without
        // refreshing its text fails here.
        EXPECT_EQ(ValueText(screen, c.row), row->texts[static_cast<size_t>(c.index)]);
        c.check(screen);
    }
}

TEST_F(OptionsScreenTest, AWindowSizeIsKeptForTheNextStartWithTheWarning)
{
    IntrusivePtr<OptionsScreen> screen = Open();
    const OptionsScreen::OptionRow* row = screen->GetRow(OptionsScreen::kWindowSizeRow);
    ASSERT_TRUE(row);
    ASSERT_EQ(row->index, 0);
    // The sizes depend on the display of the machine. Where 800x600 is the sole entry, 1 % 1 is 0
    // and the step is expected to wrap back to it.
    const std::string next = row->texts[1 % row->texts.size()];
    ClickRow(screen, OptionsScreen::kWindowSizeRow, "incbutton");
    EXPECT_EQ(ValueText(screen, OptionsScreen::kWindowSizeRow), next);
    // The new size goes into the configuration at once, although the window itself does not
    // change.
    EXPECT_EQ(std::to_string(settings.windowWidth) + "x" + std::to_string(settings.windowHeight), next);
    EXPECT_TRUE(screen->GetWarnText()->IsVisible());
    EXPECT_EQ(ScreenWidth, 800.0f) << "the running window keeps its size";
}

TEST_F(OptionsScreenTest, AChangedUserFlagGoesIntoTheNicksFileWhenTheScreenCloses)
{
    UserConfig* user = UserConfig::Instance();
    const std::string fileName = UserConfig::MakeFileName("Hero");
    // The user's file has to be loaded first, so that the flags belong to this nick and are saved
    // under its name.
    user->Load(fileName);
    user->settings.ignore[UserSettings::kIgnoreGameCreate] = true;
    const std::string path = Application::Instance()->GetStoragePath() + fileName;
    for (const char* button : { "okbutton", "creditsbutton" }) {
        SCOPED_TRACE(button);
        // Without the old file, whatever is read below was written by this closing.
        std::filesystem::remove(path);
        IntrusivePtr<OptionsScreen> screen = Open();
        ClickRow(screen, 14, "incbutton");
        // The flag carries over from pass to pass: it starts as true, the first click turns it
        // off, and the second pass turns it on again. So both values are looked for in the file.
        EXPECT_EQ(user->settings.ignore[UserSettings::kIgnoreGameCreate], std::string(button) == "creditsbutton");
        Click(screen->GetComponent(button));
        EXPECT_TRUE(RunUntilGone(screen));
        const std::string saved = ReadFile(path);
        const std::string flag = user->settings.ignore[UserSettings::kIgnoreGameCreate] ? "1" : "0";
        EXPECT_NE(saved.find("<ignore_gamecreate>" + flag + "</ignore_gamecreate>"), std::string::npos) << saved;
        // The second pass leaves the credits screen open, so the stack is emptied.
        ScreenManager::Instance()->RemoveAll();
    }
}

TEST_F(OptionsScreenTest, AStorageFolderThatCannotBeWrittenIsToldInAPopupAndLogged)
{
    UserConfig* user = UserConfig::Instance();
    user->Load(UserConfig::MakeFileName("Hero"));
    // The test never creates this folder, so neither of the two files can be written into it.
    const std::string gone = Application::Instance()->GetStoragePath() + "gone/";
    Application::Instance()->SetStoragePath(gone);
    IntrusivePtr<OptionsScreen> screen = Open();
    Click(screen->GetComponent("okbutton"));
    // The screen must close even though saving failed. The popup tells the user, and nobody is
    // held in the options.
    EXPECT_TRUE(RunUntilGone(screen));
    // Both failed files are named in one message, the general configuration first and the user's
    // file second, joined by a comma.
    const std::string files = gone + kConfigFileName + ", " + gone + "Hero.cfg";
    IntrusivePtr<PopupScreen> popup = FindScreen<PopupScreen>(kPopupScreen);
    ASSERT_TRUE(popup);
    EXPECT_EQ(PopupMessageOf(*popup), FormatText(Text("msg.settings_not_saved"), { files }));
    EXPECT_TRUE(capture->ContainsAtLevel("OptionsScreen: the settings could not be saved to " + files, LogLevelError.value))
        << capture->AllText();
}

// Cancel takes nothing back: changes have already been applied at the click, and both buttons
// write them to the file.
TEST_F(OptionsScreenTest, OkAndCancelBothSaveTheChangesAndClose)
{
    for (const char* button : { "okbutton", "cancelbutton" }) {
        SCOPED_TRACE(button);
        settings.soundVolume = 0.5f;
        // The file is first written with 0.5, so the value found later cannot be left over from
        // the previous pass.
        ASSERT_TRUE(Config::Instance()->Save());
        IntrusivePtr<OptionsScreen> screen = Open();
        ClickRow(screen, OptionsScreen::kSoundVolumeRow, "incbutton");
        // Two steps lead from 7 to 9, and 9 divided by 15 is the 0.6 expected in the file.
        ClickRow(screen, OptionsScreen::kSoundVolumeRow, "incbutton");
        Click(screen->GetComponent(button));
        EXPECT_TRUE(RunUntilGone(screen));
        const std::string saved = ReadFile(Application::Instance()->GetStoragePath() + kConfigFileName);
        EXPECT_NE(saved.find("<soundvolume>0.600000</soundvolume>"), std::string::npos) << saved;
    }
}

TEST_F(OptionsScreenTest, TabsShowOnePageAndTheLastOneIsRemembered)
{
    IntrusivePtr<OptionsScreen> screen = Open();
    // The screen opens on tab 1, so both clicks go to a tab that is still enabled. The order
    // leaves tab 2 as the last one for the reopening below.
    for (int32_t tab : { 3, 2 }) {
        Click(screen->GetTab(tab));
        EXPECT_EQ(OptionsScreen::CurrentTab, tab);
        for (int32_t other = 1; other <= OptionsScreen::kTabCount; ++other) {
            EXPECT_EQ(screen->GetPage(other)->IsVisible(), other == tab) << tab << " " << other;
            // The open page's own tab is disabled, which also marks it as the current one.
            EXPECT_EQ(screen->GetTab(other)->IsEnabled(), other != tab) << tab << " " << other;
        }
    }
    Click(screen->GetComponent("okbutton"));
    ASSERT_TRUE(RunUntilGone(screen));
    // A new screen object is made here, so the page it shows can come only from the remembered
    // tab.
    screen = Open();
    EXPECT_TRUE(screen->GetPage(2)->IsVisible());
    EXPECT_FALSE(screen->GetPage(1)->IsVisible());
    EXPECT_FALSE(screen->GetTab(2)->IsEnabled());
}

TEST_F(OptionsScreenTest, ARowTheLayoutLacksIsNoRow)
{
    IntrusivePtr<OptionsScreen> screen = Open();
    ASSERT_FALSE(screen->GetComponent("option20"));
    EXPECT_FALSE(screen->GetRow(20));
    // Row numbers without a row, of either sign, and zero must be ignored. The test passes if the
    // calls return and the screen is still open.
    screen->Step(20);
    screen->Step(-20);
    screen->Step(0);
    EXPECT_TRUE(OnStack(screen));
}

TEST_F(OptionsScreenTest, TheCreditsButtonClosesTheOptionsAndOpensTheCredits)
{
    IntrusivePtr<OptionsScreen> screen = Open();
    Click(screen->GetComponent("creditsbutton"));
    EXPECT_TRUE(RunUntilGone(screen));
    // The cast also proves the type, since a search by name alone would accept any screen of that
    // name.
    EXPECT_TRUE(dynamic_cast<CreditsScreen*>(ScreenManager::Instance()->FindByName("CreditsScreen").Get()));
}

TEST_F(OptionsScreenTest, ClosingLetsTheGameClockRunAndRefreshesAnOpenLobby)
{
    // No welcome popup holds the game clock.
    LocationScreen::Shared.firstInputPending = false;
    auto location = MakeCounted<LocationScreen>();
    ScreenManager::Instance()->Push(location, 0, true);
    Frame();
    IntrusivePtr<OptionsScreen> screen = Open();
    // The counters are read after the options have opened, so opening them does not count towards
    // the refresh expected from closing.
    const int32_t fills = location->playerListFills[0];
    const int32_t games = location->gameInfoUpdates;
    // The clock is stopped by hand, so that it can only be running at the end if closing has
    // started it.
    Application::Instance()->GetGameTimer()->SetRunning(false);
    Click(screen->GetComponent("cancelbutton"));
    ASSERT_TRUE(RunUntilGone(screen));
    // The test's own pointer would keep the closed screen alive, so it is let go before the frame.
    screen = nullptr;
    Frame();
    // Exactly one refresh is expected, so a lobby filled twice by one closing fails as well.
    EXPECT_EQ(location->playerListFills[0], fills + 1);
    EXPECT_EQ(location->gameInfoUpdates, games + 1);
    EXPECT_TRUE(Application::Instance()->GetGameTimer()->IsRunning());
}

// With no lobby on the stack there is nothing to refresh, and closing must manage without it. The
// stack ends up empty and the clock still starts.
TEST_F(OptionsScreenTest, ClosingWithoutALobbyOnlyLetsTheGameClockRun)
{
    IntrusivePtr<OptionsScreen> screen = Open();
    Application::Instance()->GetGameTimer()->SetRunning(false);
    Click(screen->GetComponent("okbutton"));
    ASSERT_TRUE(RunUntilGone(screen));
    screen = nullptr;
    Frame();
    EXPECT_TRUE(Application::Instance()->GetGameTimer()->IsRunning());
    EXPECT_TRUE(ScreenManager::Instance()->GetScreens().empty());
}

TEST(OptionsWindowSizes, AreTheWideModesOfAtLeast800x600EachOnceAfter800x600)
{
    using Mode = platform::DisplayMode;
    struct Case {
        const char* what;
        std::vector<Mode> modes;
        // Modes faster than this rate are left out, as 1600x900 at 75 is on a desktop of 60. Zero
        // means that the rate is not known, and then no mode is dropped for its speed.
        int desktopRefresh;
        std::vector<std::string> sizes;
    };
    // A size needs at least 800 by 600 and more width than height, so 799x600, 1024x599 and the
    // square 1000x1000 all fall out. 800x600 leads the list even with no modes at all and is not
    // repeated when the system reports it. 1920x1080 stays although its 144 mode is too fast,
    // because the same size also comes at 60.
    const Case cases[] = {
        { "no modes", {}, 60, { "800x600" } },
        { "too small, too narrow, square", { { 640, 480, 32, 60 }, { 1024, 1280, 32, 60 }, { 1000, 1000, 32, 60 },
            { 799, 600, 32, 60 }, { 1024, 599, 32, 60 } }, 60, { "800x600" } },
        { "each size once, in the system's order",
            { { 1920, 1080, 32, 60 }, { 1920, 1080, 16, 60 }, { 800, 600, 32, 60 }, { 1280, 1024, 32, 50 } }, 60,
            { "800x600", "1920x1080", "1280x1024" } },
        { "faster than the desktop", { { 1920, 1080, 32, 144 }, { 1920, 1080, 32, 60 }, { 1600, 900, 32, 75 } }, 60,
            { "800x600", "1920x1080" } },
        { "refresh not known", { { 1600, 900, 32, 0 }, { 1280, 720, 32, 144 } }, 0,
            { "800x600", "1600x900", "1280x720" } },
        { "16 bits has no meaning here", { { 1024, 768, 16, 60 } }, 60, { "800x600", "1024x768" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(OptionsScreen::WindowSizeTexts(c.modes, c.desktopRefresh), c.sizes) << c.what;
}

}
