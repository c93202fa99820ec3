/*
 * Drives the credits screen with clicks and checks two outcomes: what reaches the desktop's
 * opener, and whether the screen is still on the stack. The opener is replaced by a lambda that
 * fills a list, so a test can tell no opening from exactly one. A second fixture starts on project
 * data in which two layouts fail to load, and checks that the resulting empty screens can be
 * pushed without blocking input or stopping the game timer.
 */
#include "platform/Shell.h"
#include "screens/lobby/CreditsScreen.h"
#include "screens/lobby/OptionsScreen.h"
#include "support/LobbyScreenStage.h"
#include "ScreenFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace credits_screen_test {

namespace fs = std::filesystem;

// The credits on a session with the scripted peer, the GUI on a window of the default size; the desktop's opener
// replaced by a list of what it was given.
class CreditsScreenTest : public LobbyScreenStage {
protected:
    void SetUp() override
    {
        // A fatal assertion returns only from the function it stands in, so the macro is what ends
        // SetUp when the stage fails to start.
        ASSERT_NO_FATAL_FAILURE(StartStage());
        platform::SetDesktopOpenerOverride([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
    }

    void TearDown() override
    {
        // The lambda holds this fixture's address, so it has to go before the fixture does.
        platform::SetDesktopOpenerOverride(nullptr);
        LobbyScreenStage::TearDown();
    }

    IntrusivePtr<CreditsScreen> Open()
    {
        auto screen = MakeCounted<CreditsScreen>();
        EXPECT_TRUE(screen->IsLoaded());
        Show(screen);
        return screen;
    }

    std::vector<std::string> opened;
};

TEST_F(CreditsScreenTest, OnlyADoubleClickOpensTheLanguageFolder)
{
    IntrusivePtr<CreditsScreen> screen = Open();
    EXPECT_EQ(screen->name, "CreditsScreen");
    IntrusivePtr<GUIComponent> button = screen->GetComponent("lngbutton");
    Click(button);
    // The frames give a late reaction the chance to show, and set this click apart from the pair
    // below, which must open the folder exactly once.
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(capture->Contains("Language path is:"));

    Click(button);
    Click(button);
    const std::string path = fs::current_path().string() + "/data/language";
    EXPECT_EQ(CreditsScreen::LanguageFolderPath(), path);
    EXPECT_TRUE(capture->Contains("Language path is: " + path)) << capture->AllText();
    // The opener sees the folder the program reads, links resolved, as one argument.
    const std::vector<std::string> expected = { fs::canonical(path).string() };
    EXPECT_EQ(opened, expected);
    EXPECT_TRUE(OnStack(screen));
}

TEST_F(CreditsScreenTest, OkAndCancelClose)
{
    for (const char* button : { "okbutton", "cancelbutton" }) {
        IntrusivePtr<CreditsScreen> screen = Open();
        Click(screen->GetComponent(button));
        // The bound of 100 frames turns a screen that never closes into a failed check instead of
        // an endless loop.
        for (int frame = 0; frame < 100 && OnStack(screen); ++frame)
            Frame();
        EXPECT_FALSE(OnStack(screen)) << button;
    }
    EXPECT_TRUE(opened.empty());
}

class DamagedLayoutsTest : public ScreenFixture { };

TEST_F(DamagedLayoutsTest, AFailedLayoutLeavesAScreenWithoutHandlers)
{
    ASSERT_NO_FATAL_FAILURE(StartOnProjectData({ "-gui/creditsscreen.xml", "-gui/optionsscreen.xml" }));
    const std::vector<IntrusivePtr<GUIScreen>> screens = { MakeCounted<CreditsScreen>(), MakeCounted<OptionsScreen>() };
    for (const IntrusivePtr<GUIScreen>& screen : screens) {
        EXPECT_FALSE(screen->IsLoaded()) << screen->name;
        for (const char* button : { "okbutton", "cancelbutton", "lngbutton", "creditsbutton", "option1" })
            EXPECT_FALSE(screen->GetComponent(button)) << screen->name << " " << button;
        // A screen without components has no button to close it, so it must let input through to
        // whatever lies below.
        ScreenManager::Instance()->Push(screen, 0, true);
        FrameAt(elapsed + 20);
        EXPECT_TRUE(screen->LetsInputThrough()) << screen->name;
    }
    EXPECT_EQ(screens[0]->name, "CreditsScreen");
    EXPECT_EQ(screens[1]->name, "OptionsScreen");
    ScreenManager::Instance()->RemoveAll();
    FrameAt(elapsed + 20);
    EXPECT_TRUE(Application::Instance()->GetGameTimer()->IsRunning());
}

}
