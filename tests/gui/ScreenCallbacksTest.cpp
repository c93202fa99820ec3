/*
 * Binds the shared callbacks to a button of a loaded screen and checks that they act on the screen
 * owning that button. Events are fired straight at the component, without mouse input, while
 * closing also needs time and task passes from Frames. Both callbacks accept a null component.
 */
#include "core/app/Application.h"
#include "gui/GUIScreen.h"
#include "gui/ScreenCallbacks.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"
#include "support/GuiScene.h"
#include "support/ManualClock.h"
#include "support/ProjectData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A screen of the project's data with a button that the shared callbacks are bound to.
class SharedCallbacks : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LinkProjectData(), "");
        ASSERT_TRUE(StartGuiScene(storage, 320, 240));
        screen = MakeCounted<GUIScreen>();
        ASSERT_TRUE(screen->Load("/-gui/hintscreen.xml"));
        ScreenManager::Instance()->Push(screen, 0, true);
        button = screen->GetComponent("okbutton");
        ASSERT_TRUE(button);
    }

    void TearDown() override
    {
        // The default is static and would carry over into later tests if it were left at 7.
        GUIScreen::DefaultHintValue = 0;
        ScreenManager::Instance()->RemoveAll();
        Application::Instance()->GetTaskManager()->Update();
    }

    void Frames(int count)
    {
        for (int frame = 0; frame < count; ++frame) {
            // Each pass moves the clock by 20 ms, so 50 of them give a closing screen one second.
            clock.AdvanceMilliseconds(20);
            Application::Instance()->GetTaskManager()->Update();
        }
    }

    ManualClock clock;
    TempFolder storage;
    IntrusivePtr<GUIScreen> screen;
    IntrusivePtr<GUIComponent> button;
};

TEST_F(SharedCallbacks, ClearScreenHintRestoresTheCursorAndEmptiesTheHintWithTheDefaultValue)
{
    GUIScreen::DefaultHintValue = 7;
    screen->SetCursor(5);
    screen->SetHintText("an item", 3);
    button->SetHandler(GUIComponent::kMouseOut, ClearScreenHint);
    // The hint value goes from 3 to the default of 7, not to zero, and the requested cursor from 5
    // back to 0.
    button->FireEvent(GUIComponent::kMouseOut, 1, 2);
    EXPECT_EQ(screen->GetRequestedCursor(), 0);
    EXPECT_EQ(screen->GetPendingHintText(), "");
    EXPECT_EQ(screen->GetHintValue(), 7);
    ClearScreenHint(nullptr, 0, 0);
}

TEST_F(SharedCallbacks, CloseOwnerScreenClosesTheScreenOfTheComponent)
{
    auto other = MakeCounted<GUIScreen>();
    ASSERT_TRUE(other->Load("/-gui/hintscreen.xml"));
    // The other screen has the same layout and lies at the bottom, so its survival shows that the
    // owner was closed and not just a screen with such a button.
    ScreenManager::Instance()->Push(other, 0, false);
    button->SetHandler(GUIComponent::kClick, CloseOwnerScreen);
    button->Click(true);
    // Without a component there is no owner to close, so the other screen must still be there
    // afterwards.
    CloseOwnerScreen(nullptr, 0, 0);
    Frames(50);
    const auto& screens = ScreenManager::Instance()->GetScreens();
    EXPECT_EQ(std::find(screens.begin(), screens.end(), screen), screens.end());
    EXPECT_NE(std::find(screens.begin(), screens.end(), other), screens.end());
}

}
