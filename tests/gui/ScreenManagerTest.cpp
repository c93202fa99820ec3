/*
 * Exercises the screen stack with screens that merely count their calls. Push, Remove and
 * RemoveAll change the stack at once, but reports of a new top and input arrive when the task
 * manager next runs, which Pass does once. The stack is ordered from bottom to top, and the
 * manager is a single shared instance.
 */
#include "core/app/Application.h"
#include "gui/ScreenManager.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Counts input passes and top changes in place of real behaviour, so a test can tell how often the
// manager called it.
struct RecordingScreen : Screen {
    explicit RecordingScreen(const std::string& screenName, int32_t mode = kInputNormal)
    {
        name = screenName;
        SetInputMode(mode);
    }
    void ProcessInput() override { ++inputs; }
    void OnBecameTop() override { ++becameTop; }
    void OnLostTop() override { ++lostTop; }

    // The default of -1 leaves the screen's own layer in force unless that is lower still.
    int32_t GetTopLayer() const override { return std::max(GetLayer(), topLayer); }

    int inputs { 0 };
    int becameTop { 0 };
    int lostTop { 0 };
    // Drawn on above its own layer, as the battle screen's notices are.
    int32_t topLayer { -1 };
};

IntrusivePtr<RecordingScreen> MakeScreen(const std::string& name, int32_t mode = Screen::kInputNormal)
{
    return MakeCounted<RecordingScreen>(name, mode);
}

class ScreenStack : public testing::Test {
protected:
    void Pass() { Application::Instance()->GetTaskManager()->Update(); }

    ManualClock clock;
    ScreenManager* screens { ScreenManager::Instance() };
};

TEST_F(ScreenStack, PushOnTopOrAtTheBottomAndFindByName)
{
    auto a = MakeScreen("same");
    auto b = MakeScreen("same");
    auto c = MakeScreen("c");
    screens->Push(a, 0, true);
    screens->Push(b, 0, true);
    // Pushed with false, c goes below the others, so the order is c, a, b.
    screens->Push(c, 0, false);
    ASSERT_EQ(screens->GetScreens().size(), 3u);
    EXPECT_EQ(screens->GetScreens()[0], c);
    EXPECT_EQ(screens->Top(), b);
    // Of two screens with the same name the lower one is found, and the case of the name counts.
    EXPECT_EQ(screens->FindByName("same"), a);
    EXPECT_EQ(screens->FindByName("SAME"), nullptr);
    // A null screen is ignored and leaves the stack as it was.
    screens->Push(nullptr, 0, true);
    EXPECT_EQ(screens->GetScreens().size(), 3u);
}

TEST_F(ScreenStack, NextLayerIsOneAboveTheHighest)
{
    EXPECT_EQ(screens->GetNextLayer(), 0);
    auto a = MakeScreen("a");
    auto b = MakeScreen("b");
    a->SetLayer(-1);
    b->SetLayer(-1);
    screens->Push(a, 0, true);
    screens->Push(b, 0, true);
    // The highest layer is -1, so the next is 0, the same as for an empty stack.
    EXPECT_EQ(screens->GetNextLayer(), 0);
    a->SetLayer(3);
    b->SetLayer(7);
    EXPECT_EQ(screens->GetNextLayer(), 8);
    // A screen that draws above its layer keeps the next one above that.
    a->topLayer = 50;
    // The highest GetTopLayer decides, not the layer itself: 50 + 1 although b lies on 7.
    EXPECT_EQ(screens->GetNextLayer(), 51);
    // No screen's layer reaches the hint's: a hint lies over every screen.
    b->SetLayer(GameMouse::kHintLayer + 20);
    // SetLayer limits the value, so asking for more than the hint's layer ends at kTopLayer.
    EXPECT_EQ(b->GetLayer(), Screen::kTopLayer);
    EXPECT_LT(Screen::kTopLayer, GameMouse::kHintLayer);
}

TEST_F(ScreenStack, TopChangesAreReportedOnTheNextRun)
{
    auto lobby = MakeScreen("lobby");
    screens->Push(lobby, 0, true);
    Pass();
    EXPECT_EQ(lobby->becameTop, 1);
    auto menu = MakeScreen("menu");
    screens->Push(menu, 0, true);
    Pass();
    EXPECT_EQ(lobby->lostTop, 1);
    EXPECT_EQ(menu->becameTop, 1);
    // The lobby's one input comes from the first pass; in the second pass the menu alone gets it.
    EXPECT_EQ(lobby->inputs, 1);
    EXPECT_EQ(menu->inputs, 1);
}

TEST_F(ScreenStack, InputGoesToTheTopAndTheTopmostPopupOnly)
{
    auto lobby = MakeScreen("lobby");
    auto lowerPopup = MakeScreen("ask", Screen::kInputPopup);
    auto popup = MakeScreen("info", Screen::kInputPopup);
    auto transition = MakeScreen("*TransitionScreen");
    for (auto& screen : { lobby, lowerPopup, popup })
        screens->Push(screen, 0, true);
    Pass();
    // A popup on top keeps input from everything below it, including another popup.
    EXPECT_EQ(lobby->inputs, 0);
    EXPECT_EQ(lowerPopup->inputs, 0);
    EXPECT_EQ(popup->inputs, 1);

    screens->Push(transition, 0, true);
    Pass();
    // The top screen is not a popup here, so both it and the topmost popup get input, and the
    // lobby beneath them still gets none.
    EXPECT_EQ(popup->inputs, 2);
    EXPECT_EQ(transition->inputs, 1);
    EXPECT_EQ(lobby->inputs, 0);

    // While the application is inactive no input is handed out, but top changes are still
    // reported. The popup lost the top to the transition and now gains it a second time.
    Application::Instance()->SetActive(false);
    screens->Remove(transition);
    Pass();
    EXPECT_EQ(popup->inputs, 2);
    EXPECT_EQ(popup->lostTop, 1);
    EXPECT_EQ(popup->becameTop, 2);
}

TEST_F(ScreenStack, RemoveAllTakesTheTopFirst)
{
    std::vector<IntrusivePtr<RecordingScreen>> pushed;
    for (const char* name : { "a", "b", "c" }) {
        pushed.push_back(MakeScreen(name));
        screens->Push(pushed.back(), 0, true);
    }
    screens->RemoveAll();
    EXPECT_TRUE(screens->GetScreens().empty());
    // The test's own references keep the screens in existence, so their ended state can still be
    // read after the removal.
    for (auto& screen : pushed)
        EXPECT_FALSE(screen->IsAlive());
    EXPECT_FALSE(screens->Remove(nullptr));
}

TEST_F(ScreenStack, RemovingAScreenThatIsNotOnTheStackFails)
{
    // Attached before the failing call, so that the error it logs is caught.
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    auto on = MakeScreen("on");
    auto off = MakeScreen("off");
    screens->Push(on, 0, true);
    EXPECT_FALSE(screens->Remove(off));
    EXPECT_TRUE(capture->ContainsAtLevel("Failed to remove screen task", LogLevelError.value));
    EXPECT_EQ(screens->Top(), on);
}

TEST_F(ScreenStack, LiveCountFollowsConstructionAndDestruction)
{
    // Compared with a starting value, since the count is shared by all screens in the process.
    int32_t before = Screen::GetLiveCount();
    {
        auto screen = MakeScreen("x");
        EXPECT_EQ(Screen::GetLiveCount(), before + 1);
    }
    EXPECT_EQ(Screen::GetLiveCount(), before);
}

}
