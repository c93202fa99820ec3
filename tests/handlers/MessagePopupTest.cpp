/*
 * Checks the notice popup in a 400 by 300 GUI scene: a new notice replaces the open one, and the
 * button's action runs once the popup has closed. Time comes from a manual clock, so a test drives
 * the closing through Frame, which advances the clock and updates the task manager.
 */
#include "core/app/Application.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "handlers/MessagePopup.h"
#include "media/SceneGraph.h"
#include "platform/HGE.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/ManualClock.h"
#include "support/ProjectData.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Milliseconds per frame while closing; the five frames in the test add up to 2000.
constexpr int64_t kCloseLooks = 400;

class MessagePopupTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LinkProjectData(), "");
        graph = StartGuiScene(storage, 400, 300);
        ASSERT_TRUE(graph);
        SetStartupPopupLayouts();
    }

    void TearDown() override
    {
        // The notice and the screens are shared by the process and would reach the next test.
        CloseNoticePopup();
        ScreenManager::Instance()->RemoveAll();
    }

    void Frame(int64_t ms = 10)
    {
        clock.AdvanceMilliseconds(ms);
        RunOneFrame(graph->GetEngine(), [] { Application::Instance()->GetTaskManager()->Update(); });
    }

    static IntrusivePtr<PopupScreen> TopPopup()
    {
        IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
        // Null when the top screen is of another kind or there is none.
        return IntrusivePtr<PopupScreen>(dynamic_cast<PopupScreen*>(top.Get()));
    }

    ManualClock clock;
    TempFolder storage;
    SceneGraph* graph { nullptr };
};

TEST_F(MessagePopupTest, ANoticeIsOneInformationPopupWhoseButtonRunsItsAction)
{
    // Tells the actions apart: 1 would mean that the replaced notice's action ran.
    int closed = 0;
    ShowNoticePopup("first", [&closed] { closed = 1; });
    IntrusivePtr<PopupScreen> first = TopPopup();
    ASSERT_TRUE(first);
    ShowNoticePopup("second", [&closed] { closed = 2; });
    IntrusivePtr<PopupScreen> second = TopPopup();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_EQ(ScreenManager::Instance()->GetScreens().size(), 1u) << "the second notice replaces the first";
    EXPECT_EQ(GetNoticeText(), "second");

    Frame();
    second->OnYesClick(second->GetYesButton(), 0, 0);
    for (int i = 0; i < 5; ++i)
        Frame(kCloseLooks);
    EXPECT_EQ(closed, 2) << "only the open notice's action runs, once it has closed";
    EXPECT_EQ(GetNoticeText(), "");
    EXPECT_FALSE(TopPopup());
    EXPECT_FALSE(CloseNoticePopup());
}

}
