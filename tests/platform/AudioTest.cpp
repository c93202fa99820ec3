/*
 * Checks that sound files open with the right format, that sounds keep and clamp their settings,
 * and that bad input gives an empty pointer instead of a sound. The playing tests share one path:
 * a tone file is written to a temporary folder and opened as a SampleSource, and the source and an
 * AudioDevice then make an OutputStream. What is expected of a stream is read back through
 * IsPlaying and its getters, so the tests don't examine the output itself.
 */
#include "platform/Audio.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"
#include "support/ToneFile.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace platform;

TEST(Audio, DecodesWavAndOggFiles)
{
    TempFolder folder;
    WriteToneWav(folder / "stereo.wav", 200, 2, 44100);
    struct Case {
        std::string path;
        int channels;
        int rate;
        int64_t frames;
    };
    // The tone lasts 200 ms, so at 44100 Hz it has 44100 * 200 / 1000 = 8820 frames. A frame holds
    // one sample for each channel, which is why stereo does not double the number.
    const Case cases[] = {
        { folder / "stereo.wav", 2, 44100, 8820 },
        { std::string(ProjectDataFolder()) + "/sound/tone.ogg", 1, 22050, 11025 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::unique_ptr<SampleSource> source = AdrOpenSampleSource(c.path, 0);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->GetChannelCount(), c.channels);
        EXPECT_EQ(source->GetSampleRate(), c.rate);
        EXPECT_EQ(source->GetFrameCount(), c.frames);
    }

    EXPECT_FALSE(AdrOpenSampleSource(folder / "missing.wav", 0));
    // The RIFF and WAVE marks are in place but no usable chunk follows, so looking at the marks
    // alone is not enough to refuse this file.
    folder.WriteFile("noise.wav", "RIFF....WAVEjunk");
    EXPECT_FALSE(AdrOpenSampleSource(folder / "noise.wav", 0));
}

TEST(Audio, SoundsPlayStopAndKeepTheirSettings)
{
    TempFolder folder;
    // Ten seconds of tone, so the sound cannot run out by itself between Play and the IsPlaying
    // check.
    WriteToneWav(folder / "tone.wav", 10000);
    std::shared_ptr<AudioDevice> device = AdrOpenDevice("", "global=1");
    ASSERT_TRUE(device);
    std::unique_ptr<OutputStream> sound = AdrOpenSound(device, AdrOpenSampleSource(folder / "tone.wav", 0), false);
    ASSERT_TRUE(sound);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(sound->GetVolume(), 1.0f);
    EXPECT_EQ(sound->GetPan(), 0.0f);
    EXPECT_EQ(sound->GetPitchShift(), 1.0f);
    EXPECT_FALSE(sound->GetRepeat());

    sound->Play();
    EXPECT_TRUE(sound->IsPlaying());
    sound->Stop();
    EXPECT_FALSE(sound->IsPlaying());

    sound->SetVolume(0.25f);
    sound->SetPan(-0.5f);
    sound->SetPitchShift(1.5f);
    sound->SetRepeat(true);
    EXPECT_EQ(sound->GetVolume(), 0.25f);
    EXPECT_EQ(sound->GetPan(), -0.5f);
    EXPECT_EQ(sound->GetPitchShift(), 1.5f);
    EXPECT_TRUE(sound->GetRepeat());

    // Values out of range are clamped, not refused: volume 3 becomes 1, pan -7 becomes -1 and a
    // pitch of 0.01 becomes 0.5.
    sound->SetVolume(3.0f);
    sound->SetPan(-7.0f);
    sound->SetPitchShift(0.01f);
    EXPECT_EQ(sound->GetVolume(), 1.0f);
    EXPECT_EQ(sound->GetPan(), -1.0f);
    EXPECT_EQ(sound->GetPitchShift(), 0.5f);

    // A stopped sound can be started again, here with settings that have just been clamped.
    sound->Play();
    EXPECT_TRUE(sound->IsPlaying());
}

// The library's source is made on the first Play: what was set before must reach it.
TEST(Audio, SettingsMadeBeforeTheFirstPlayGoWithTheSound)
{
    TempFolder folder;
    WriteToneWav(folder / "short.wav", 20);
    std::shared_ptr<AudioDevice> device = AdrOpenDevice("", "");
    ASSERT_TRUE(device);
    std::unique_ptr<SampleSource> source = AdrOpenSampleSource(folder / "short.wav", 0);
    std::unique_ptr<OutputStream> looped = AdrOpenSound(device, source, false);
    std::unique_ptr<OutputStream> once = AdrOpenSound(device, source, false);
    ASSERT_TRUE(looped && once);
    // Both sounds were made from this one source and are played after it is gone, so they must not
    // depend on the caller keeping it.
    source.reset();
    // Stop before any Play has to be harmless and must not spoil the later start.
    looped->Stop();
    EXPECT_FALSE(looped->IsPlaying());
    looped->SetRepeat(true);
    looped->SetVolume(0.5f);
    looped->Play();
    once->Play();
    // Once the single play has ended, only the repeated sound still plays.
    for (int i = 0; i < 100 && once->IsPlaying(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait gives up after 100 * 10 ms = 1 s, far longer than the 20 ms tone, so a sound that
    // does not end fails here instead of hanging the test.
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_TRUE(looped->IsPlaying());
    EXPECT_EQ(looped->GetVolume(), 0.5f);
}

TEST(Audio, StereoSoundsPan)
{
    TempFolder folder;
    WriteToneWav(folder / "stereo.wav", 10000, 2);
    std::shared_ptr<AudioDevice> device = AdrOpenDevice("", "");
    ASSERT_TRUE(device);
    std::unique_ptr<OutputStream> sound = AdrOpenSound(device, AdrOpenSampleSource(folder / "stereo.wav", 0), false);
    ASSERT_TRUE(sound);
    sound->SetPan(1.0f);
    sound->Play();
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(sound->GetPan(), 1.0f);
}

TEST(Audio, NoSoundWithoutDeviceOrSource)
{
    TempFolder folder;
    WriteToneWav(folder / "tone.wav", 100);
    std::shared_ptr<AudioDevice> device = AdrOpenDevice("", "");
    ASSERT_TRUE(device);
    // Each of the three calls has one thing wrong: no source, no device, and a device name that
    // does not exist.
    EXPECT_FALSE(AdrOpenSound(device, nullptr, false));
    EXPECT_FALSE(AdrOpenSound(nullptr, AdrOpenSampleSource(folder / "tone.wav", 0), false));
    EXPECT_FALSE(AdrOpenDevice("no such device", ""));
}

}
