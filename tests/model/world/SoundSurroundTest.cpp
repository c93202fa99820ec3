/*
 * Checks how bird names become kinds, how a soundsurround element is parsed into items, and when
 * those items come due as game time passes. In the fixture, Advance steps a manual clock and runs
 * the timers, and a following Update lets the surround act on the new time. Randomness is checked
 * by seeding std::rand twice with the same value, once for Update and once for the test, which
 * then repeats the draws in the same order.
 */
#include "core/app/Application.h"
#include "core/log/LogLevel.h"
#include "model/world/BirdKind.h"
#include "model/world/SoundSurround.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/ProjectData.h"
#include "support/SceneGraphFolder.h"
#include "support/SoundCheck.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

TEST(BirdKind, NamesMatchExactly)
{
    const struct {
        const char* name;
        // A name without a match gives -1, the empty one included, so the result is no index until
        // that is ruled out.
        int32_t kind;
    } cases[] = { { "parrot", 0 }, { "owl", 5 }, { "firefly", 4 }, { "Raven", -1 }, { "", -1 } };
    for (const auto& test : cases)
        EXPECT_EQ(BirdKindFromName(test.name), test.kind) << test.name;
}

TEST(SoundSurround, ItemsNeedASoundAndUnknownTagsAreReported)
{
    TempFolder folder;
    std::filesystem::current_path(folder.Path());
    SceneGraphStoringIn(folder);
    ASSERT_EQ(LinkProjectData(), "");
    // Attached before the surround is built, because the constructor does the parsing and logs the
    // warnings looked for below.
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    IntrusivePtr<XMLElement> element = ParseXmlText(
        "<soundsurround><item><sound>/sound/tone.ogg</sound><period>20000</period></item>"
        "<item><sound>/sound/menumusic.xml</sound><volume>3</volume></item><item><period>7</period></item><item/>"
        "<noise/></soundsurround>");
    SoundSurround surround(element.Get());
    // Of the four items, the one with only a period and the empty one have no sound and are
    // dropped.
    ASSERT_EQ(surround.items.size(), 2u);
    EXPECT_TRUE(surround.items[0].sound);
    EXPECT_EQ(surround.items[0].period, 20000);
    EXPECT_TRUE(surround.items[1].playlist);
    EXPECT_EQ(surround.items[1].period, SoundSurround::kDefaultPeriod);
    EXPECT_TRUE(capture->ContainsAtLevel("Invalid Script Tag: volume", LogLevelWarning.value));
    EXPECT_TRUE(capture->ContainsAtLevel("Invalid SoundSurround Tag: noise", LogLevelWarning.value));
    EXPECT_TRUE(capture->ContainsAtLevel("Invalid or empty SoundSurround found", LogLevelWarning.value));

    SoundSurround empty(nullptr);
    EXPECT_TRUE(empty.items.empty());
}

class AmbientSound : public testing::Test {
protected:
    AmbientSound()
    {
        Application::Instance();
        std::filesystem::current_path(folder.Path());
        SceneGraphStoringIn(folder);
        EXPECT_EQ(LinkProjectData(), "");
        Advance(5000);
    }

    void Advance(int64_t milliseconds)
    {
        clock.AdvanceMilliseconds(milliseconds);
        // Moving the clock is not enough: the timers have to be executed before Now() is read
        // again.
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetGameTimer()->Execute();
    }

    static int64_t Now() { return Application::Instance()->GetGameTimer()->GetTime(); }

    // A tone every period and the menu music every minute.
    static IntrusivePtr<SoundSurround> Surround(int32_t period)
    {
        IntrusivePtr<XMLElement> element = ParseXmlText("<soundsurround><item><sound>/sound/tone.ogg</sound><period>"
            + std::to_string(period)
            + "</period></item><item><sound>/sound/menumusic.xml</sound><period>60000</period></item></soundsurround>");
        return MakeCounted<SoundSurround>(element.Get());
    }

    // The time an item played at now is due again, replayed from the seed of its check.
    static int64_t ReplayNextTime(int64_t now, int32_t period)
    {
        // The first draw is the play chance, thrown away here; the second sets the factor, from
        // 0.8 to just under 1.2. A draw of 500 gives 0.8 + 0.2 = 1.0, so a period of 20000 ms is
        // due again 20000 ms later. The caller must seed right before.
        std::rand();
        return now + static_cast<int64_t>(period * (0.8 + 0.4 * (std::rand() % 1000) / 1000));
    }

    ManualClock clock;
    TempFolder folder;
};

TEST_F(AmbientSound, NothingPlaysInTheFirstTenSecondsAfterTheStart)
{
    IntrusivePtr<SoundSurround> surround = Surround(20000);
    surround->Start();
    const int64_t start = Now();
    EXPECT_EQ(surround->items[0].nextTime, start + 10000);
    EXPECT_EQ(surround->items[1].nextTime, start + 10000);
    // Forty steps of 250 ms; the last lands exactly on the due time, and even that update must
    // leave the item waiting.
    while (Now() < start + 10000) {
        Advance(250);
        surround->Update();
        EXPECT_EQ(surround->items[0].nextTime, start + 10000) << Now() - start;
    }
    Advance(1000);
    std::srand(3);
    surround->Update();
    std::srand(3);
    EXPECT_EQ(surround->items[0].nextTime, ReplayNextTime(Now(), 20000));
}

TEST_F(AmbientSound, WithoutAStartEveryItemIsDueAtTheFirstCheck)
{
    IntrusivePtr<SoundSurround> surround = Surround(20000);
    std::srand(5);
    surround->Update();
    std::srand(5);
    EXPECT_EQ(surround->lastCheck, Now());
    EXPECT_EQ(surround->items[0].nextTime, ReplayNextTime(Now(), 20000));
    // Uses the third and fourth draws, so this line must stay after the first item's replay, in
    // the order Update goes through the items.
    EXPECT_EQ(surround->items[1].nextTime, ReplayNextTime(Now(), 60000));
}

TEST_F(AmbientSound, ChecksComeAtMostOnceASecondAtAnyFrameRate)
{
    for (int64_t frame : { 1, 16, 100, 333, 999, 1000, 2500 }) {
        IntrusivePtr<SoundSurround> surround = Surround(20000);
        surround->Update();
        std::vector<int64_t> checks { surround->lastCheck };
        for (int64_t elapsed = 0; elapsed < 12000; elapsed += frame) {
            Advance(frame);
            surround->Update();
            if (surround->lastCheck != checks.back())
                checks.push_back(surround->lastCheck);
        }
        ASSERT_GT(checks.size(), 4u) << "frame " << frame;
        for (size_t i = 1; i < checks.size(); ++i) {
            EXPECT_GE(checks[i] - checks[i - 1], 1000) << "frame " << frame;
            // With 333 ms frames the fourth frame checks, 1332 ms after the last check: at least
            // 1000 and below 1333.
            EXPECT_LT(checks[i] - checks[i - 1], 1000 + frame) << "frame " << frame << ": the first frame checks";
        }
    }
}

TEST_F(AmbientSound, ADueItemPlaysWithOneChanceInTwoAndComesBackAfterEightyToHundredTwentyPercent)
{
    IntrusivePtr<SoundSurround> surround = Surround(20000);
    KeepPlayingOnceStarted("/sound/tone.ogg");
    bool played = false;
    bool silent = false;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        // Lands one second past the due time, so the next Update finds the item due.
        Advance(surround->items[0].nextTime - Now() + 1000);
        std::srand(seed);
        surround->Update();
        std::srand(seed);
        const bool plays = std::rand() % 2 == 1;
        EXPECT_EQ(IsSoundPlaying("/sound/tone.ogg"), plays) << "seed " << seed;
        StopSound("/sound/tone.ogg");
        const int64_t next = surround->items[0].nextTime;
        EXPECT_GE(next, Now() + 16000) << "seed " << seed;
        EXPECT_LE(next, Now() + 24000) << "seed " << seed;
        // Seeded again because the play chance above already took the first draw, which the replay
        // has to skip itself.
        std::srand(seed);
        EXPECT_EQ(next, ReplayNextTime(Now(), 20000)) << "seed " << seed;
        (plays ? played : silent) = true;
    }
    EXPECT_TRUE(played);
    EXPECT_TRUE(silent);
}

}
