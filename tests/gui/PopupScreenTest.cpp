/*
 * Drives popups over a loaded screen in a rendered 400 by 300 scene, with simulated mouse, typing
 * and time. The fixture links the project data, starts the scene, sets the popup layouts and
 * pushes the lower screen; a test then pushes its popup on top. Input takes effect when Frame runs
 * the tasks, so each press, release or wait is followed by a pass. Results are seen through the
 * callbacks, the screen stack, the game timer and single pixels.
 */
#include "core/app/Application.h"
#include "gui/GUIEditBox.h"
#include "gui/PopupClockHold.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"
#include "platform/HGE.h"
#include "support/GuiScene.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/ManualClock.h"
#include "support/ProjectData.h"
#include "support/SceneGraphSetUp.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kPopupScreenWidth = 400;
constexpr int kPopupScreenHeight = 300;
constexpr const char* kUnder = "/-gui/samples/editbox.xml";
// Window points of the layouts' buttons and the popup's face.
constexpr int kYesX = kPopupScreenWidth / 2 - 60;
constexpr int kNoX = kPopupScreenWidth / 2 + 60;
constexpr int kInputButtonY = kPopupScreenHeight / 2 + 59;
constexpr int kConfirmButtonY = kPopupScreenHeight / 2 + 44;
constexpr uint32_t kPopupFace = 0x283850;
constexpr uint32_t kUnderFace = 0x202040;
constexpr int kInputBoxY = kPopupScreenHeight / 2 + 5;
constexpr uint32_t kInputBoxFace = 0x101828;
// Milliseconds passed to Frame in one step, enough for a clicked popup to finish closing.
constexpr int64_t kCloseLooks = 400;

class PopupScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LinkProjectData(), "");
        graph = StartGuiScene(storage, kPopupScreenWidth, kPopupScreenHeight);
        ASSERT_TRUE(graph);
        hge = graph->GetEngine();
        // The layouts have to be set before a popup is constructed, since the popup loads its
        // layout then.
        SetStartupPopupLayouts();
        // This is global state, so a block on clicks from an earlier test would otherwise swallow
        // the first click here.
        ClickBlockedUntil = 0;
        under = MakeCounted<GUIScreen>();
        ASSERT_TRUE(under->Load(kUnder));
        ScreenManager::Instance()->Push(under, 0, true);
        Frame(0, 0, 1000);
    }

    void TearDown() override
    {
        ScreenManager::Instance()->RemoveAll();
        // One more pass after the removal lets the tasks settle before the scene and its storage
        // go away.
        Frame();
    }

    // One pass of the main loop's tasks with the mouse at the window point.
    void Frame(int x = 0, int y = 0, int64_t ms = 10)
    {
        // Time and mouse are set before the tasks run, so that the pass sees both.
        clock.AdvanceMilliseconds(ms);
        hge->Input_SetMousePos(static_cast<float>(x), static_cast<float>(y));
        RunOneFrame(hge, [] { Application::Instance()->GetTaskManager()->Update(); });
    }

    void Click(int x, int y)
    {
        // The mouse gets a pass at the point before the button goes down, and press and release
        // have a pass each. With both in one pass the button would not be seen held. A click takes
        // 30 ms.
        Frame(x, y);
        engine_events::PressButton(1);
        Frame(x, y);
        engine_events::ReleaseButton(1);
        Frame(x, y);
    }

    IntrusivePtr<PopupScreen> Push(int32_t kind, const std::string& text)
    {
        auto popup = MakeCounted<PopupScreen>(kind, text);
        popup->SetMessageText("Are you sure?", 0, 0);
        ScreenManager::Instance()->Push(popup, 0, true);
        Frame();
        return popup;
    }

    uint32_t PixelAt(int x, int y)
    {
        std::vector<uint32_t> pixels = RenderFrame(graph);
        // The pixels lie row by row, so (20, 20) is at 20 * 400 + 20 = 8020. The mask drops alpha.
        // A failed render gives 0, which equals none of the expected colours.
        return pixels.empty() ? 0 : pixels.at(static_cast<size_t>(y) * kPopupScreenWidth + x) & 0xFFFFFF;
    }

    ManualClock clock;
    TempFolder storage;
    SceneGraph* graph { nullptr };
    HGE* hge { nullptr };
    IntrusivePtr<GUIScreen> under;
};

TEST_F(PopupScreenTest, EachKindBindsItsElements)
{
    struct Case {
        int32_t kind;
        bool editBox;
        bool noButton;
    };
    const Case cases[] = { { kPopupConfirm, false, true }, { kPopupInfo, false, false }, { kPopupInput, true, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto popup = MakeCounted<PopupScreen>(c.kind, "");
        EXPECT_EQ(popup->GetInputMode(), Screen::kInputPopup);
        EXPECT_EQ(popup->GetEditBox() != nullptr, c.editBox);
        EXPECT_TRUE(popup->GetYesButton());
        EXPECT_EQ(popup->GetNoButton() != nullptr, c.noButton);
        EXPECT_EQ(popup->GetResult(), "");
    }
    // The popup object is still made when its layout cannot be loaded. GetResult then returns the
    // text given at construction, and setting a caption has to cope with the missing button.
    PopupLayoutPaths[kPopupConfirm] = "/-gui/nosuchscreen.xml";
    auto missing = MakeCounted<PopupScreen>(kPopupConfirm, "kept");
    EXPECT_FALSE(missing->GetYesButton()) << "a popup without its layout has no bindings";
    EXPECT_EQ(missing->GetResult(), "kept");
    missing->SetNoCaption("");
    EXPECT_FALSE(MakeCounted<PopupScreen>(7, "")->IsLoaded());
}

TEST_F(PopupScreenTest, AnInputPopupReturnsItsTextWhileTheGameClockStandsStill)
{
    IntrusivePtr<Timer> gameTimer = Application::Instance()->GetGameTimer();
    ASSERT_TRUE(gameTimer->IsRunning());
    // The callback holds a reference to this vector, so it is declared outside the block and
    // outlives the popup.
    std::vector<std::string> answers;
    {
        // The colour markup is part of the text and has to come back unchanged, with the typed
        // character at its end.
        IntrusivePtr<PopupScreen> popup = Push(kPopupInput, "#{!0xFFFF0000}name");
        popup->SetYesCallback([&answers](GUIScreen& screen) {
            answers.push_back("yes:" + static_cast<PopupScreen&>(screen).GetResult());
        });
        ASSERT_TRUE(popup->GetEditBox());
        EXPECT_TRUE(popup->GetEditBox()->HasFocus());
        int64_t before = gameTimer->GetTime();
        engine_events::TypeText("!");
        Frame();
        Frame(0, 0, 500);
        EXPECT_EQ(gameTimer->GetTime(), before) << "the game clock stands still while the popup is open";

        Click(kYesX, kInputButtonY);
        EXPECT_TRUE(answers.empty()) << "the callback waits for the closing looks";
        // A second click during the closing must not answer again; the list below holds exactly
        // one entry.
        Click(kYesX, kInputButtonY);
        Frame(0, 0, kCloseLooks);
        Frame();
        EXPECT_EQ(answers, (std::vector<std::string> { "yes:#{!0xFFFF0000}name!" }));
        EXPECT_EQ(ScreenManager::Instance()->Top(), under);
    }
    // Measured after the block, where the test's own reference to the popup has ended.
    int64_t after = gameTimer->GetTime();
    Frame(0, 0, 100);
    EXPECT_EQ(gameTimer->GetTime(), after + 100) << "the clock runs again once the popup is gone";
}

TEST_F(PopupScreenTest, AnEmptyNoCaptionLeavesOneCentredButton)
{
    std::vector<std::string> answers;
    IntrusivePtr<PopupScreen> popup = Push(kPopupConfirm, "");
    popup->SetYesCaption("Sure");
    popup->SetNoCaption("");
    EXPECT_FALSE(popup->GetNoButton()->IsOwnVisible());
    EXPECT_FLOAT_EQ(popup->GetYesButton()->GetPosition().x, 0);
    EXPECT_EQ(popup->GetYesCaption(), "Sure");

    popup->SetNoCaption("Later");
    // The empty caption has hidden the button, so the test shows it again itself before clicking
    // on it.
    popup->GetNoButton()->SetVisible(true);
    popup->SetNoCallback([&answers](GUIScreen& screen) {
        answers.push_back("no:" + static_cast<PopupScreen&>(screen).GetResult());
    });
    Click(kNoX, kConfirmButtonY);
    Frame(0, 0, kCloseLooks);
    Frame();
    // The popup was made with an empty text, so nothing follows the prefix.
    EXPECT_EQ(answers, (std::vector<std::string> { "no:" }));
}

TEST_F(PopupScreenTest, PixelsShowThePopupOverTheScreen)
{
    EXPECT_EQ(PixelAt(20, 20), kUnderFace);
    Push(kPopupConfirm, "");
    Frame();
    // The point (320, 140) lies on the popup, while (20, 20) lies outside it and must keep the
    // colour it had before the push.
    EXPECT_EQ(PixelAt(kPopupScreenWidth / 2 + 120, kPopupScreenHeight / 2 - 10), kPopupFace) << "the popup's face at its edge";
    EXPECT_EQ(PixelAt(20, 20), kUnderFace) << "the screen around it";
}

TEST_F(PopupScreenTest, AnInputPopupShowsItsBoxOnItsFace)
{
    Push(kPopupInput, "");
    Frame();
    // Both points are on the row y = 155: x = 300 is still inside the box, x = 330 already beside
    // it.
    EXPECT_EQ(PixelAt(kPopupScreenWidth / 2 + 100, kInputBoxY), kInputBoxFace) << "the box, clear of the caret at its start";
    EXPECT_EQ(PixelAt(kPopupScreenWidth / 2 + 130, kInputBoxY), kPopupFace) << "the face beside it";
}

}
