/*
 * Opens hint screens through the screen manager, drives them frame by frame on a hand-advanced
 * clock, and checks their text, their arrow, how they close and how they hold the game timer. In
 * the fixture, Open pushes a screen, Frame runs one pass of tasks, and Click aims at a component
 * and keeps running frames while the screen closes. The closing callback bumps a counter shared by
 * all the tests, so it is zeroed before anything is counted. The callback runs when the last
 * reference to a screen goes, so a test that keeps a pointer drops it before expecting the call.
 */
#include "battle/control/BattleController.h"
#include "battle/view/HintScreen.h"
#include "client/NameTables.h"
#include "core/app/Application.h"
#include "core/task/Timer.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"
#include "platform/HGE.h"
#include "support/DataItems.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/SceneGraphSetUp.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

constexpr int kHintScreenWidth = 800;
constexpr int kHintScreenHeight = 600;

int s_hintClosedCalls = 0;

void CountHintClosed()
{
    ++s_hintClosedCalls;
}

int64_t HintGameTime()
{
    return Application::Instance()->GetGameTimer()->GetTime();
}

// Hint screens over the data tree's layouts on a window of the default size, on the manual clock.
class HintScreenTest : public testing::Test {
protected:
    // Frame reaches the engine through graph, so the first pass can run only after StartGuiScene
    // has returned it.
    HintScreenTest()
    {
        Application::Instance();
        StartSceneGraph(folder, kHintScreenWidth, kHintScreenHeight);
        UseDataPrototypes(folder);
        graph = StartGuiScene(folder, kHintScreenWidth, kHintScreenHeight);
        s_hintClosedCalls = 0;
        Frame(0, 0, 1000);
    }

    // The body runs before the members are destroyed, so this last pass of tasks still has the
    // clock and the folder.
    ~HintScreenTest() override
    {
        ScreenManager::Instance()->RemoveAll();
        Application::Instance()->GetTaskManager()->Update();
    }

    // The callback is set before the push, so it is in place however the screen goes. A caller may
    // ignore the result, which leaves the screen to the manager's reference.
    IntrusivePtr<HintScreen> Open(const std::string& text)
    {
        auto hint = MakeCounted<HintScreen>(text);
        hint->onClosed = &CountHintClosed;
        ScreenManager::Instance()->Push(hint, 0, true);
        return hint;
    }

    // One pass of the main loop's tasks with the mouse at the window point.
    void Frame(int x, int y, int64_t milliseconds = 10)
    {
        // The clock moves first, so the tasks of this pass already see the new time.
        clock.AdvanceMilliseconds(milliseconds);
        RunTasksAt(graph->GetEngine(), x, y);
    }

    // Presses and releases the left button on the middle of the screen's component, then lets the closing run out.
    void Click(HintScreen& screen, const char* name)
    {
        IntrusivePtr<GUIComponent> component = screen.GetComponent(name);
        // A failure here returns from Click alone; the caller needs ASSERT_NO_FATAL_FAILURE to
        // stop as well.
        ASSERT_TRUE(component) << name;
        const WindowPoint at = WindowPointOf(*component, kHintScreenWidth, kHintScreenHeight);
        Frame(at.x, at.y);
        ClickWithFrames(at, [this](WindowPoint point) { Frame(point.x, point.y); });
        // Ten passes of 100 ms give the closing one second of clock time.
        for (int pass = 0; pass < 10; ++pass)
            Frame(at.x, at.y, 100);
    }

    TempFolder folder;
    ManualClock clock;
    SceneGraph* graph { nullptr };
};

TEST_F(HintScreenTest, ShowsItsTextInTheBoldFontUnderItsName)
{
    ASSERT_TRUE(graph);
    IntrusivePtr<HintScreen> hint = Open("Look here");
    ASSERT_TRUE(hint->IsLoaded());
    EXPECT_EQ(hint->name, ScreenNames[kHintScreen]);
    IntrusivePtr<GUIComponent> message = hint->GetComponent("messagetext");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->GetCaption(), "Look here");
    EXPECT_EQ(message->GetCaptionStyle().font, HintScreen::kMessageFont);
    EXPECT_EQ(message->GetCaptionStyle().shadowType, 0);
    EXPECT_EQ(message->GetCaptionStyle().shadowColor, 0xFF000000u);

    hint->MoveTo(Vector3(0, 120, 0));
    EXPECT_EQ(hint->GetComponent("form")->GetNode()->GetPosition(), Vector3(0, 120, 0));
}

// Each button closes the screen; the callback runs once, when the screen goes.
TEST_F(HintScreenTest, EitherButtonClosesItAndRunsTheCallbackOnce)
{
    ASSERT_TRUE(graph);
    for (const char* button : { "okbutton", "cancelbutton" }) {
        SCOPED_TRACE(button);
        // Both buttons share one fixture, so without this the second round would start at 1.
        s_hintClosedCalls = 0;
        IntrusivePtr<HintScreen> hint = Open("x");
        Frame(0, 0);
        ASSERT_NO_FATAL_FAILURE(Click(*hint, button));
        EXPECT_FALSE(ScreenManager::Instance()->FindByName(ScreenNames[kHintScreen]));
        EXPECT_EQ(s_hintClosedCalls, 0) << "the screen lives while it is referenced";
        hint = nullptr;
        EXPECT_EQ(s_hintClosedCalls, 1);
        // A hold left over here would carry into the next button's round.
        EXPECT_EQ(Application::Instance()->GetGameTimer()->GetHoldCount(), 0);
    }
}

TEST_F(HintScreenTest, ThePopupClosingOfTheBattleRunsTheCallbackToo)
{
    ASSERT_TRUE(graph);
    // The returned pointer dies with this statement, so the closing alone must release the screen
    // and run the callback.
    Open("x");
    Frame(0, 0);
    BattleController::Instance()->ClosePopups();
    Frame(0, 0);
    Frame(0, 0);
    EXPECT_FALSE(ScreenManager::Instance()->FindByName(ScreenNames[kHintScreen]));
    EXPECT_EQ(s_hintClosedCalls, 1);
    EXPECT_TRUE(Application::Instance()->GetGameTimer()->IsRunning());
}

// The tutorial stacks two hints: the game timer stands until the second is gone as well.
TEST_F(HintScreenTest, TwoStackedHintsHoldTheClockUntilTheSecondCloses)
{
    ASSERT_TRUE(graph);
    IntrusivePtr<HintScreen> first = Open("first");
    IntrusivePtr<HintScreen> second = Open("second");
    const int64_t start = HintGameTime();
    Frame(0, 0, 500);
    EXPECT_EQ(HintGameTime(), start);

    // Each screen has its own hold, so of two holds one remains after this removal and game time
    // stays at start.
    ScreenManager::Instance()->Remove(first);
    first = nullptr;
    Frame(0, 0, 500);
    EXPECT_EQ(s_hintClosedCalls, 1);
    EXPECT_EQ(HintGameTime(), start) << "the second hint still holds the clock";

    ScreenManager::Instance()->Remove(second);
    second = nullptr;
    Frame(0, 0, 500);
    Frame(0, 0, 500);
    EXPECT_EQ(s_hintClosedCalls, 2);
    // Asks only that time moves again, not by how much of the 1000 ms in the two passes.
    EXPECT_GT(HintGameTime(), start);
}

TEST_F(HintScreenTest, ASecondArrowReplacesTheFirstAndAZeroAngleLeavesItUnturned)
{
    ASSERT_TRUE(graph);
    IntrusivePtr<HintScreen> hint = Open("x");
    hint->ShowArrow(Vector3(10, 20, -1), 1.5f);
    // This reference keeps the replaced node readable, so IsAlive can still be asked after the
    // second arrow is shown.
    const IntrusivePtr<SceneNode> first = hint->GetArrow();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetPosition(), Vector3(10, 20, -1));
    EXPECT_FLOAT_EQ(first->GetRotation(), 1.5f);
    EXPECT_EQ(first->GetLayer(), HintScreen::kArrowLayer);

    hint->ShowArrow(Vector3(-30, 40, -1), 0.0f);
    const IntrusivePtr<SceneNode> second = hint->GetArrow();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_FALSE(first->IsAlive());
    EXPECT_EQ(second->GetPosition(), Vector3(-30, 40, -1));
    EXPECT_EQ(second->GetRotation(), 0.0f);

    ScreenManager::Instance()->Remove(hint);
    hint = nullptr;
    Frame(0, 0);
    EXPECT_FALSE(second->IsAlive()) << "the arrow goes with the screen";
}

// Without a data tree the layout cannot load; the screen still holds the clock for its whole life.
TEST(HintScreenWithoutLayout, StillHoldsTheGameTimerUntilItGoes)
{
    ManualClock clock;
    TempFolder folder;
    // The working directory becomes the empty folder, so no layout is found from it.
    std::filesystem::current_path(folder.Path());
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    Timer& timer = *Application::Instance()->GetGameTimer();
    s_hintClosedCalls = 0;
    // The screen is never pushed, so the hold has to come from the screen itself, and this pointer
    // decides its life.
    auto hint = MakeCounted<HintScreen>("x");
    hint->onClosed = &CountHintClosed;
    EXPECT_FALSE(hint->IsLoaded());
    EXPECT_EQ(hint->name, ScreenNames[kHintScreen]);
    const int64_t start = timer.GetTime();
    clock.AdvanceMilliseconds(500);
    // No frames run here, so the timer is stepped by hand after each move of the clock.
    timer.Execute();
    EXPECT_EQ(timer.GetTime(), start);

    hint = nullptr;
    EXPECT_EQ(s_hintClosedCalls, 1);
    clock.AdvanceMilliseconds(500);
    timer.Execute();
    // Held time is not made up later: the clock moved 1000 ms in all, but only the 500 ms after
    // the release count.
    EXPECT_EQ(timer.GetTime(), start + 500);
}

}
