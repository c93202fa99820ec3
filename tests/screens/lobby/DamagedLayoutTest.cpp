/*
 * Starts the main menu on data whose login layout is cut and follows what the player meets: a
 * notice naming the file, then a menu that can still be used to quit. Start prepares the data, the
 * scene graph and the shared client state, then runs one frame in which the menu opens the login
 * screen. Later steps go through the mouse and the screen stack, not through direct calls on
 * buttons. Two variants take away the notice's text or its layout and check what remains of the
 * message.
 */
#include "client/GameClient.h"
#include "gui/FormatText.h"
#include "gui/GUIRepository.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "media/input/InputManager.h"
#include "media/input/Mouse.h"
#include "platform/HGE.h"
#include "screens/lobby/LoginScreen.h"
#include "screens/lobby/MainMenuScreen.h"
#include "support/ProjectData.h"
#include "support/PopupMessage.h"
#include "ScreenFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;
constexpr const char* kLoginLayout = "-gui/loginscreen.xml";
// The notice's name carries the path of the damaged layout, which is how Notice() finds it on the
// stack.
constexpr const char* kNoticeName = "DamagedDataNotice:/-gui/loginscreen.xml";

// A mouse whose left button is whatever the test last wrote to the field, so a press lasts until
// it is cleared.
struct PressedMouse : Mouse {
    bool IsLeftDown() const override { return left; }
    bool IsRightDown() const override { return false; }
    bool left { false };
};

// The English language file without the notice's text.
void DropNoticeText()
{
    const fs::path file = fs::path("data/language/english.xml");
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    std::string text = content.str();
    const size_t start = text.find("<data_damaged>");
    const std::string end = "</data_damaged>";
    // The count runs from the opening tag through the closing one. With the opening tag at 10 and
    // the 15 characters of the closing tag at 40, 40 + 15 - 10 = 45 characters go. The opening tag
    // must be present, since erase throws for a start past the end.
    text.erase(start, text.find(end) + end.size() - start);
    // Removing the name first makes the write below create a new file; writing through a link
    // would change the file it points to.
    fs::remove(file);
    std::ofstream(file, std::ios::binary) << text;
}

class DamagedLayoutTest : public ScreenFixture {
protected:
    void Start(const std::vector<std::string>& cutFiles, bool withoutNoticeText = false)
    {
        ASSERT_EQ(LinkDamagedProjectData(cutFiles), "");
        // The text has to go before the language is set and the screens are built, so that the
        // notice meets the shortened file.
        if (withoutNoticeText)
            DropNoticeText();
        ConfigData& settings = *Config::Instance()->data;
        settings.language = "English";
        settings.languageDetected = true;
        graph = StartSceneGraph(storage, kWindowWidth, kWindowHeight);
        ASSERT_TRUE(graph->IsInitialised());
        log = LogCapture::AttachToMainLog();
        InputManager::Instance()->ReplaceMouse(mouse);
        SetStartupPopupLayouts();
        GUIRepository::Instance()->Load(GUIRepository::kFileName);
        GameClient::Instance()->Reset();
        // The client is shared by the whole program, so login data of an earlier test would
        // otherwise reach the login screen.
        GameClient::Instance()->loginData = LoginData();
        GameClient::Instance()->exitReason = 0;
        ScreenManager::Instance()->Push(MakeCounted<MainMenuScreen>(), 0, true);
        // The menu opens the login screen at its first input.
        FrameAt(elapsed + 10);
    }

    // A click with the mouse at a point in GUI coordinates, through the screen stack's input rules.
    void ClickAt(float x, float y)
    {
        // GUI coordinates start at the window's centre: (0, 44) becomes (400, 344) and (320, 250)
        // becomes (720, 550) in the 800 by 600 window.
        graph->GetEngine()->Input_SetMousePos(x + kWindowWidth / 2.0f, y + kWindowHeight / 2.0f);
        FrameAt(elapsed + 20);
        // Move, press and release each get a frame of their own, since the button state is polled
        // and a change within one frame would be missed.
        mouse->left = true;
        FrameAt(elapsed + 20);
        mouse->left = false;
        FrameAt(elapsed + 20);
    }

    IntrusivePtr<PopupScreen> Notice() const
    {
        IntrusivePtr<Screen> found = ScreenManager::Instance()->FindByName(kNoticeName);
        // The cast gives null both when no such screen is found and when it is not a popup, so
        // callers test one pointer.
        return IntrusivePtr<PopupScreen>(dynamic_cast<PopupScreen*>(found.Get()));
    }

    IntrusivePtr<PressedMouse> mouse { MakeCounted<PressedMouse>() };
};

TEST_F(DamagedLayoutTest, ACutLoginLayoutIsNamedOnScreenAndQuittingStillEndsTheProgram)
{
    Start({ kLoginLayout });
    EXPECT_TRUE(log->ContainsAtLevel("/-gui/loginscreen.xml: root tag <screen> not found", LogLevelError.value))
        << log->AllText();
    // Names run from the bottom of the stack to the top, so the notice lies under the empty login
    // screen and its button is reached only because that screen lets the mouse through.
    const std::vector<std::string> stack = { "MainMenuScreen", kNoticeName, "LoginScreen" };
    EXPECT_EQ(Names(), stack) << "the damaged screen stays, so that the menu does not open it again";
    IntrusivePtr<PopupScreen> notice = Notice();
    ASSERT_TRUE(notice);
    const std::string text = FormatText(LanguageResources::Instance()->GetText("msg.data_damaged"),
        { "data/-gui/loginscreen.xml" });
    EXPECT_NE(text.find("data/-gui/loginscreen.xml"), std::string::npos) << text;
    EXPECT_EQ(PopupMessageOf(*notice), text);

    // The notice's button at (0, 44) closes it after its closing look.
    ClickAt(0, 44);
    FrameAt(elapsed + 400);
    FrameAt(elapsed + 10);
    const std::vector<std::string> left = { "MainMenuScreen", "LoginScreen" };
    EXPECT_EQ(Names(), left);

    // The menu under the empty login screen takes the mouse: its quit button at (320, 250).
    ClickAt(320, 250);
    EXPECT_TRUE(log->Contains("* Core shutdown")) << log->AllText();
    EXPECT_FALSE(Application::Instance()->GetTaskManager()->Update()) << "the main loop ends";
}

TEST_F(DamagedLayoutTest, WithoutItsLanguageTextTheNoticeSpeaksPlainEnglish)
{
    Start({ kLoginLayout }, true);
    IntrusivePtr<PopupScreen> notice = Notice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(PopupMessageOf(*notice),
        "The game's data is damaged: data/-gui/loginscreen.xml cannot be read. Please reinstall the game.");
}

TEST_F(DamagedLayoutTest, ADamagedNoticeLayoutLeavesTheLogLineOnly)
{
    Start({ kLoginLayout, "-gui/infoscreen.xml" });
    // The notice is a popup with a layout of its own; when that is cut too, the log is the
    // remaining place that names the login layout.
    EXPECT_FALSE(Notice());
    EXPECT_TRUE(log->Contains("Cannot tell the player that data/-gui/loginscreen.xml is damaged")) << log->AllText();
    const std::vector<std::string> stack = { "MainMenuScreen", "LoginScreen" };
    EXPECT_EQ(Names(), stack);
}

}
