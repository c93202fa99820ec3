/*
 * Drives a screen transition by hand through its one-second fade and watches the screen stack.
 * Start puts screen A and then the transition on the stack, and PassAt moves the clock and runs
 * the updates. Halfway through, the transition runs its action, which pushes B, and at the end it
 * leaves the stack.
 */
#include "core/app/Application.h"
#include "gui/ScreenManager.h"
#include "gui/TransitionScreen.h"
#include "media/SceneNode.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

namespace {

struct NamedScreen : Screen {
    explicit NamedScreen(const std::string& screenName) { name = screenName; }
    void ProcessInput() override { }
};

// Counts its runs through a pointer into the fixture, which must therefore outlive it. The shared
// string does no work: its reference count tells whether the action still exists.
struct PushAction : Action {
    PushAction(int* runs, IntrusivePtr<Screen> next, std::shared_ptr<std::string> held)
        : runs(runs)
        , next(std::move(next))
        , held(std::move(held))
    {
    }
    void Execute() override
    {
        ++*runs;
        ScreenManager::Instance()->Push(next, 0, true);
    }
    int* runs;
    IntrusivePtr<Screen> next;
    std::shared_ptr<std::string> held;
};

class Transition : public testing::Test {
protected:
    // Takes the time since the start, not a step, so calls must not go backwards: PassAt(499) then
    // PassAt(500) advances 1 ms. It uses fade, so Start has to run first.
    void PassAt(int64_t ms)
    {
        clock.AdvanceMilliseconds(ms - elapsed);
        elapsed = ms;
        Application::Instance()->GetTaskManager()->Update();
        fade->GetFadeNode()->Update();
    }

    void Start()
    {
        screens->Push(old, 0, true);
        fade = MakeCounted<TransitionScreen>(true);
        fade->SetAction(std::make_unique<PushAction>(&runs, next, held));
        screens->Push(fade, 0, true);
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const IntrusivePtr<Screen>& screen : screens->GetScreens())
            names.push_back(screen->name);
        return names;
    }

    ManualClock clock;
    int64_t elapsed { 0 };
    ScreenManager* screens { ScreenManager::Instance() };
    IntrusivePtr<Screen> old { MakeCounted<NamedScreen>("A") };
    IntrusivePtr<Screen> next { MakeCounted<NamedScreen>("B") };
    std::shared_ptr<std::string> held { std::make_shared<std::string>("partner") };
    IntrusivePtr<TransitionScreen> fade;
    int runs { 0 };
};

TEST_F(Transition, SwitchesOnceAtHalfTimeAndLeavesAtTheEnd)
{
    Start();
    PassAt(0);
    EXPECT_EQ(fade->GetFadeNode()->GetAlpha(), 0);
    PassAt(499);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(Names(), (std::vector<std::string> { "A", "*TransitionScreen" }));
    PassAt(500);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(fade->GetFadeNode()->GetAlpha(), 255);
    // B has taken the place of A beneath the transition, at the moment the fade is fully opaque.
    EXPECT_EQ(Names(), (std::vector<std::string> { "B", "*TransitionScreen" }));
    PassAt(999);
    EXPECT_EQ(runs, 1);
    PassAt(1000);
    EXPECT_EQ(fade->GetFadeNode()->GetAlpha(), 0);
    EXPECT_EQ(Names(), (std::vector<std::string> { "B" }));
}

TEST_F(Transition, OnePassAcrossBothPointsSwitchesThenLeaves)
{
    Start();
    PassAt(400);
    // The step from 400 to 1200 skips both 500 and 1000, so a single update has to do the switch
    // and the removal, in that order.
    PassAt(1200);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Names(), (std::vector<std::string> { "B" }));
}

TEST_F(Transition, APopupOpenedDuringTheFadeStaysAndTheLeftScreenGoes)
{
    Start();
    PassAt(100);
    IntrusivePtr<Screen> popup = MakeCounted<NamedScreen>("popup");
    popup->SetInputMode(Screen::kInputPopup);
    screens->Push(popup, 0, true);
    PassAt(500);
    EXPECT_EQ(Names(), (std::vector<std::string> { "popup", "B", "*TransitionScreen" }));
}

TEST_F(Transition, DestroyingTheTransitionReleasesItsAction)
{
    Start();
    PassAt(1000);
    Application::Instance()->GetTaskManager()->Update();
    // The fixture's own string and transition references are dropped first; the string then
    // expires only if nothing else keeps the action alive.
    std::weak_ptr<std::string> watch = held;
    held.reset();
    fade.Reset();
    EXPECT_TRUE(watch.expired());
}

}
