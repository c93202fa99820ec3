/*
 * Tests AudiereSound and AudiereSoundManager: voice stacks, the hold delay, stored settings,
 * cloning, failed loads and a missing device. The fixture writes a long tone into a temporary
 * folder, makes a manager that must have a device, and moves the application's timer through a
 * manual clock so that delays don't depend on real time. A test loads a sound through the manager,
 * changes it and reads back its state or its voices; messages are read from a capture of the main
 * log. The last test stands outside the fixture because it needs a manager whose device failed to
 * open.
 */
#include "core/app/Application.h"
#include "core/app/ResourcePath.h"
#include "core/log/LogLevel.h"
#include "sound/AudiereSound.h"
#include "sound/AudiereSoundManager.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"
#include "support/ToneFile.h"

#include <gtest/gtest.h>

namespace {

// Sounds long enough to be still playing at the end of a test, however slowly it runs.
class Sounds : public testing::Test {
protected:
    void SetUp() override
    {
        WriteToneWav(folder / "long.wav", 10000);
        Application::Instance();
        manager = MakeCounted<AudiereSoundManager>();
        // A fatal failure in SetUp skips the test body, so no test of this fixture runs against a
        // manager without a device.
        ASSERT_TRUE(manager->GetDevice());
    }

    // Milliseconds of the system clock from the start of the test.
    void AdvanceTo(int64_t milliseconds)
    {
        IntrusivePtr<Timer> timer = Application::Instance()->GetTimer();
        // The first call takes the timer's reading as the start, and all targets count from it.
        if (start < 0) {
            timer->Execute();
            start = timer->GetTime();
        }
        // The step is the target less the present reading, so callers give absolute times: 1000
        // followed by 1050 moves the clock by 50. A failed check below leaves only this helper;
        // the calling test goes on with the failure recorded.
        clock.AdvanceMilliseconds(start + milliseconds - timer->GetTime());
        timer->Execute();
        ASSERT_EQ(timer->GetTime(), start + milliseconds);
    }

    // The cast gives the tests the concrete type, whose voices they inspect.
    IntrusivePtr<AudiereSound> Load(const std::string& path)
    {
        return DynamicPtrCast<AudiereSound>(manager->LoadSound(path));
    }

    // Members are destroyed in reverse order, so the fixture drops its manager before the folder
    // with the files and the clock go.
    ManualClock clock;
    TempFolder folder;
    IntrusivePtr<AudiereSoundManager> manager;
    // Negative until AdvanceTo has taken the start.
    int64_t start { -1 };
};

TEST_F(Sounds, VoiceStackBoundsOverlappingCopies)
{
    IntrusivePtr<AudiereSound> sound = Load(folder / "long.wav");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->GetStackSize(), 1);
    // Overlapping calls of Play each need a voice that is not playing, so a stack of 3 takes three
    // calls and refuses the fourth. After one Stop the sound no longer counts as playing and Play
    // finds a voice again.
    sound->SetStackSize(3);
    ASSERT_EQ(sound->GetStackSize(), 3);

    EXPECT_TRUE(sound->Play());
    EXPECT_TRUE(sound->Play());
    EXPECT_TRUE(sound->Play());
    EXPECT_FALSE(sound->Play()) << "every voice is playing";
    EXPECT_TRUE(sound->IsPlaying());

    EXPECT_TRUE(sound->Stop());
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_TRUE(sound->Play());
}

TEST_F(Sounds, HoldDelayRefusesEarlyRestarts)
{
    IntrusivePtr<AudiereSound> sound = Load(folder / "long.wav");
    // Three voices, so that a refusal below can only come from the hold delay and not from a full
    // stack.
    sound->SetStackSize(3);
    sound->SetHoldDelay(100);
    EXPECT_EQ(sound->GetHoldDelay(), 100);
    // A start at 1000 with a delay of 100 refuses 1050 and 1099 and allows 1100, so the bound
    // itself is already late enough. If the refused call at 1099 counted as a start, the next one
    // would have to wait until 1199.
    AdvanceTo(1000);
    EXPECT_TRUE(sound->Play());
    AdvanceTo(1050);
    EXPECT_FALSE(sound->Play()) << "a voice is free, but the hold delay runs";
    AdvanceTo(1099);
    EXPECT_FALSE(sound->Play());
    AdvanceTo(1100);
    EXPECT_TRUE(sound->Play()) << "the refused calls did not move the last start";
}

TEST_F(Sounds, StackOnlyGrowsOrEmpties)
{
    IntrusivePtr<AudiereSound> sound = Load(folder / "long.wav");
    sound->SetStackSize(3);
    // A smaller size other than zero changes nothing: 3 stays 3. Zero takes all voices away, and
    // Play then has nothing to start.
    sound->SetStackSize(2);
    EXPECT_EQ(sound->GetStackSize(), 3);
    sound->SetStackSize(0);
    EXPECT_EQ(sound->GetStackSize(), 0);
    EXPECT_FALSE(sound->Play());
    EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(Sounds, LaterVoicesTakeTheStoredSettings)
{
    IntrusivePtr<AudiereSound> sound = Load(folder / "long.wav");
    // The settings are made while the sound has one voice; the two voices added by the stack size
    // of 3 come later and must take them over. The three fractions have exact binary forms, so
    // they can be compared without a tolerance.
    sound->SetVolume(0.5f);
    sound->SetPan(-0.25f);
    sound->SetPitch(1.5f);
    sound->SetRepeat(true);
    sound->SetStackSize(3);
    // The size is asserted first, as the loop would pass without checking anything on an empty
    // list.
    ASSERT_EQ(sound->GetVoices().size(), 3u);
    for (const auto& voice : sound->GetVoices()) {
        EXPECT_EQ(voice->GetVolume(), 0.5f);
        EXPECT_EQ(voice->GetPan(), -0.25f);
        EXPECT_EQ(voice->GetPitchShift(), 1.5f);
        EXPECT_TRUE(voice->GetRepeat());
    }
    EXPECT_EQ(sound->GetVolume(), 0.5f);
    EXPECT_EQ(sound->GetPan(), -0.25f);
    EXPECT_EQ(sound->GetPitch(), 1.5f);
    EXPECT_TRUE(sound->GetRepeat());
}

TEST_F(Sounds, VerticalPanIsRefusedEveryTime)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    IntrusivePtr<AudiereSound> sound = Load(folder / "long.wav");
    sound->SetVerticalPan(0.5f);
    sound->SetVerticalPan(0.7f);
    EXPECT_EQ(sound->GetVerticalPan(), 0.0f);
    int errors = 0;
    // The comparison counts as 0 or 1, so the sum is the number of entries with both the text and
    // the error level. Two calls must give two entries: the message is not held back after the
    // first.
    for (const LogCapture::Entry& entry : capture->GetEntries())
        errors += entry.text == "Audiere does not support vertical pan." && entry.level == LogLevelError.value;
    EXPECT_EQ(errors, 2);
}

TEST_F(Sounds, MissingFileGivesSilentSoundAndLogsInSection)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    IntrusivePtr<AudiereSound> sound = Load(folder / "missing.wav");
    ASSERT_TRUE(sound) << "the manager always makes a sound";
    EXPECT_EQ(sound->GetStackSize(), 0);
    EXPECT_FALSE(sound->Play());
    EXPECT_FALSE(sound->IsPlaying());
    std::string expected = "Failed to create Audiere sound object from file \"" + (folder / "missing.wav") + "\".";
    ASSERT_TRUE(capture->ContainsAtLevel(expected, LogLevelError.value)) << capture->AllText();
    // The section is searched for the source file and the function only, so the test doesn't
    // depend on what follows the parenthesis.
    for (const LogCapture::Entry& entry : capture->GetEntries()) {
        if (entry.text == expected) {
            EXPECT_NE(entry.section.find("AudiereSound.cpp("), std::string::npos) << entry.section;
            EXPECT_NE(entry.section.find("PushSound"), std::string::npos) << entry.section;
        }
    }
}

TEST_F(Sounds, EmptySoundRefusesStackSize)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    // Made directly and not through the manager's LoadSound, so it has no file and no voices.
    IntrusivePtr<AudiereSound> sound(new AudiereSound(manager));
    sound->SetStackSize(2);
    EXPECT_EQ(sound->GetStackSize(), 0);
    EXPECT_TRUE(capture->ContainsAtLevel("Trying to set stack size of empty sound.", LogLevelError.value));
    // Without clearing, the message of the first call would still be found. A size of 0 asks for
    // what an empty sound already has and is accepted quietly.
    capture->Clear();
    sound->SetStackSize(0);
    EXPECT_FALSE(capture->Contains("Trying to set stack size of empty sound."));
}

TEST_F(Sounds, CloneCopiesSettingsAndVoicesButNotRepeat)
{
    IntrusivePtr<AudiereSound> sound = Load(folder / "long.wav");
    sound->SetStackSize(2);
    sound->SetVolume(0.3f);
    sound->SetPitch(0.75f);
    sound->SetRepeat(true);
    sound->SetHoldDelay(40);
    // The clone must be an object of its own. Volume and pitch are compared exactly, even 0.3,
    // because a plain copy changes no bits.
    IntrusivePtr<AudiereSound> clone = DynamicPtrCast<AudiereSound>(manager->CloneSound(sound));
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.Get(), sound.Get());
    EXPECT_EQ(clone->GetStackSize(), 2);
    EXPECT_EQ(clone->GetVolume(), 0.3f);
    EXPECT_EQ(clone->GetPitch(), 0.75f);
    EXPECT_EQ(clone->GetHoldDelay(), 40);
    EXPECT_FALSE(clone->GetRepeat());
    EXPECT_EQ(clone->GetFile(), sound->GetFile());
    // The voice is checked too, since the sound's own flag and the flags of its voices are
    // separate states.
    EXPECT_FALSE(clone->GetVoices()[0]->GetRepeat());
}

TEST_F(Sounds, OggVorbisPlaysThroughTheDecoder)
{
    RegisterNativeFolder(ProjectDataFolder());
    IntrusivePtr<AudiereSound> sound = Load(std::string(ProjectDataFolder()) + "/sound/tone.ogg");
    // One voice shows that the file was opened and decoded: a failed load leaves a stack of 0.
    ASSERT_EQ(sound->GetStackSize(), 1);
    // Repeating keeps the sound playing however short the tone is, so the check below can't come
    // after its end.
    sound->SetRepeat(true);
    EXPECT_TRUE(sound->Play());
    EXPECT_TRUE(sound->IsPlaying());
}

}

namespace {

// One line says that sound is off; after it, no sound opens a voice, decodes its file or logs a line of its own.
TEST(SoundsWithoutDevice, AreMadeButNeverPlay)
{
    // OpenAL Soft finds no backend of this name, so the device can't be opened. The variable must
    // be set before the manager is made, and it stays set for the rest of the process.
    setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
    TempFolder folder;
    WriteToneWav(folder / "tone.wav", 100);
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    IntrusivePtr<AudiereSoundManager> manager = MakeCounted<AudiereSoundManager>();
    EXPECT_FALSE(manager->GetDevice());
    EXPECT_FALSE(manager->CanPlay());
    IntrusivePtr<Sound> sound = manager->LoadSound(folder / "tone.wav");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->GetStackSize(), 0);
    sound->SetStackSize(3);
    EXPECT_EQ(sound->GetStackSize(), 0);
    EXPECT_FALSE(sound->Play());
    EXPECT_EQ(manager->CloneSound(sound)->GetStackSize(), 0);
    // The whole text from the info level up is compared, so a second line from the load, the stack
    // size, the refused Play or the clone would fail the test. The check after it pins the level
    // as error, which the text alone doesn't show.
    EXPECT_EQ(capture->TextsFromLevel(LogLevelInfo.value),
        "Failed to create Audiere audio device. There is no audio device: sound is off.\n")
        << capture->AllText();
    EXPECT_TRUE(capture->ContainsAtLevel("Failed to create Audiere audio device.", LogLevelError.value));
}

}
