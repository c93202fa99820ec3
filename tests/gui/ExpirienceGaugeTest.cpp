/*
 * Feeds experience numbers to a gauge on a 300 pixel bar and checks fill, caret, captions and
 * fly-up effects. The gauge ignores a call whose experience is negative or the same as before, so
 * tests that call SetValues repeatedly have to vary that number. Fly-ups are counted through a
 * static hook, which SetUp sets and TearDown clears.
 */
#include "gui/ExpirienceGauge.h"
#include "gui/GUIScreen.h"
#include "support/GuiSampleTest.h"

#include <gtest/gtest.h>

namespace {

// The project's bar is 300 px wide.
constexpr float kBarWidth = 300.0f;

class ExpirienceGaugeTest : public GuiSampleTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenSample("/-gui/samples/sample.xml"));
        ExpirienceGauge::onFlyUpRequested = [this](const IntrusivePtr<SceneNode>&) { ++flyUps; };
        gauge = MakeCounted<ExpirienceGauge>(screen->GetRootComponent());
    }

    void TearDown() override
    {
        // The hook is static and its lambda holds this fixture's address, so it must be gone
        // before the fixture is destroyed.
        ExpirienceGauge::onFlyUpRequested = nullptr;
        GuiSampleTest::TearDown();
    }

    int flyUps { 0 };

    IntrusivePtr<ExpirienceGauge> gauge;
};

struct FillCase {
    int64_t experience;
    float fill;
    float caretX;
};

TEST_F(ExpirienceGaugeTest, TheFillAndTheCaretFollowTheShareOfTheLevel)
{
    ASSERT_EQ(gauge->GetWidth(), kBarWidth);
    // The share is (experience - start) / (next - start): 250 / 1000 = 0.25. The caret sits at
    // share * 300 - 150, here -75, because positions count from the bar's middle. Experience past
    // the next level is clamped to a full bar, while the caption still shows the real number.
    const FillCase cases[] = {
        { 1000, 0.0f, -150.0f },
        { 1250, 0.25f, -75.0f },
        { 2000, 1.0f, 150.0f },
        { 2500, 1.0f, 150.0f },
    };
    for (const FillCase& c : cases) {
        gauge->SetValues(c.experience, 1000, 2000, 4);
        EXPECT_FLOAT_EQ(gauge->GetFill(), c.fill) << c.experience;
        EXPECT_FLOAT_EQ(gauge->GetIndicator()->GetNode()->GetScale().x, c.fill) << c.experience;
        EXPECT_FLOAT_EQ(gauge->GetCaret()->GetPosition().x, c.caretX) << c.experience;
        EXPECT_EQ(gauge->GetCaret()->GetCaption(), std::to_string(c.experience));
    }
    EXPECT_EQ(gauge->GetLevelLabel()->GetCaption(), "Level 4: 1000");
    EXPECT_EQ(gauge->GetNextLabel()->GetCaption(), "Level 5: 2000");
}

TEST_F(ExpirienceGaugeTest, EqualOrCrossedThresholdsDrawAFullLevel)
{
    const int64_t nextLevels[] = { 1000, 900 };
    int64_t experience = 1000;
    for (int64_t next : nextLevels) {
        // With equal thresholds the share would divide by zero, and with crossed ones it would be
        // negative. Both count as full. The increment gives the second call a new experience,
        // without which it would be ignored.
        gauge->SetValues(experience++, 1000, next, 4);
        EXPECT_FLOAT_EQ(gauge->GetFill(), 1.0f) << next;
        EXPECT_FLOAT_EQ(gauge->GetCaret()->GetPosition().x, kBarWidth / 2) << next;
    }
}

struct EffectCase {
    int64_t afterMs;
    int64_t experience;
    int flyUps;
};

TEST_F(ExpirienceGaugeTest, TheEffectWindowCountsFromTheLastCheckOutsideIt)
{
    Advance(1000);
    // The check at 100 ms falls inside the window and does not restart it, so 60 ms later, 160
    // after the first fly-up, another is due. The drop to 0 asks for none even though 200 ms have
    // passed.
    const EffectCase cases[] = {
        { 0, 10, 1 },
        { 100, 20, 1 },
        { 60, 30, 2 },
        { 200, 0, 2 },
        { 200, 40, 3 },
    };
    for (const EffectCase& c : cases) {
        Advance(c.afterMs);
        gauge->SetValues(c.experience, 0, 1000, 1);
        EXPECT_EQ(flyUps, c.flyUps) << c.experience;
    }
    gauge->playEffects = false;
    Advance(1000);
    gauge->SetValues(50, 0, 1000, 1);
    EXPECT_EQ(flyUps, 3);
}

TEST_F(ExpirienceGaugeTest, ANegativeOrUnchangedExperienceChangesNothing)
{
    gauge->SetValues(1500, 1000, 2000, 4);
    gauge->SetValues(-5, 0, 1000, 1);
    EXPECT_EQ(gauge->GetLevel(), 4);
    // A new level with the same experience is not taken either.
    gauge->SetValues(1500, 2000, 3000, 5);
    EXPECT_EQ(gauge->GetLevel(), 4);
    EXPECT_EQ(gauge->GetLevelLabel()->GetCaption(), "Level 4: 1000");
}

TEST_F(ExpirienceGaugeTest, TheHighestLevelShowsOnlyItsTitle)
{
    gauge->SetValues(90000, 80000, 100000, 49);
    EXPECT_TRUE(gauge->GetCaret()->IsVisible());
    // The experience has to differ from the call before, or the new level would not be taken.
    gauge->SetValues(100000, 100000, 110000, ExpirienceGauge::kMaxLevel);
    for (const IntrusivePtr<GUIComponent>& part : { gauge->GetIndicator(), gauge->GetLevelLabel(),
             gauge->GetNextLabel(), gauge->GetCaret() })
        EXPECT_FALSE(part->IsVisible());
    EXPECT_EQ(gauge->GetTitle()->GetCaption(), "The highest level is reached");
    EXPECT_EQ(gauge->GetTitle()->GetCaptionStyle().color, ExpirienceGauge::kMaxLevelColor);
    EXPECT_EQ(gauge->GetTitle()->GetPosition().y, 0.0f);
}

}
