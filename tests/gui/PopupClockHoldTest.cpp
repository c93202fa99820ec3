/*
 * Creates and destroys a PopupClockHold with its global switch in different states and watches the
 * application's game timer. The manual clock moves 500 ms and the task manager runs once, so a
 * held timer gains 0 and a free one 500.
 */
#include "core/app/Application.h"
#include "gui/PopupClockHold.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

namespace {

TEST(PopupClockHold, HoldsTheGameClockWhileTheSwitchIsSet)
{
    struct Case {
        const char* name;
        bool enabledAtCreation;
        bool enabledAtDestruction;
        bool heldMeanwhile;
    };
    const Case cases[] = {
        { "switch set", true, true, true },
        { "switch cleared before", false, false, false },
        // Clearing the switch does not leave the clock stopped for good.
        { "switch cleared meanwhile", true, false, true },
    };
    ManualClock clock;
    IntrusivePtr<Timer> gameTimer = Application::Instance()->GetGameTimer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PopupClockHold::Enabled = c.enabledAtCreation;
        {
            PopupClockHold hold;
            EXPECT_EQ(gameTimer->IsRunning(), !c.heldMeanwhile);
            // The switch is changed while the hold exists, so its destructor finds another value
            // than its constructor did.
            PopupClockHold::Enabled = c.enabledAtDestruction;
            int64_t before = gameTimer->GetTime();
            clock.AdvanceMilliseconds(500);
            Application::Instance()->GetTaskManager()->Update();
            EXPECT_EQ(gameTimer->GetTime() - before, c.heldMeanwhile ? 0 : 500);
        }
        // Checked after the block, once the destructor has run.
        EXPECT_TRUE(gameTimer->IsRunning());
    }
}

}
