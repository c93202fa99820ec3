/*
 * Tests SoundRepository, which loads and caches sounds and playlists, together with the Playlist
 * objects it hands out. The fixture writes three long tones and XML files that refer to them by
 * full path; a test loads these through the repository and then drives a playlist by stopping its
 * current sound and executing it. Sounds are shared between the cache and the playlists, so a
 * change made through one shows through the others. Fades follow the application's timer, which
 * SetNow moves by a manual clock. The last test runs loading and playing without an audio device.
 */
#include "core/app/Application.h"
#include "core/log/LogLevel.h"
#include "sound/AudiereSound.h"
#include "sound/SoundRepository.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/TempFolder.h"
#include "support/ToneFile.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class Repository : public testing::Test {
protected:
    void SetUp() override
    {
        // The tones are long so that a sound ends when a test stops it and not by itself.
        for (const char* name : { "a.wav", "b.wav", "c.wav" })
            WriteToneWav(folder / name, 10000);
        repository = SoundRepository::Instance();
        // A fixed seed makes each choice of an item that draws on std::rand the same in every run.
        std::srand(7);
    }

    std::string Path(const std::string& name) const { return folder / name; }

    // An empty volume leaves the element out altogether, which lets tests see the default factor.
    // With "0.5" the result is a sound element that holds the source and then a volume of 0.5.
    std::string SoundElement(const std::string& name, const std::string& volume = "") const
    {
        std::string element = "<sound><source>" + Path(name) + "</source>";
        if (!volume.empty())
            element += "<volume>" + volume + "</volume>";
        return element + "</sound>";
    }

    void WriteXml(const std::string& name, const std::string& content) const { folder.WriteFile(name, content); }

    // Sets the timer's reading itself, not an offset from the start of the test. The timer is
    // executed first so that the step is taken from a current reading: at 200, a target of 1000
    // advances the clock by 800. A lower target gives a negative step, as in the second round of
    // the fade test, which goes from 3000 back to 1000.
    void SetNow(int64_t milliseconds)
    {
        IntrusivePtr<Timer> timer = Application::Instance()->GetTimer();
        timer->Execute();
        clock.AdvanceMilliseconds(milliseconds - timer->GetTime());
        timer->Execute();
    }

    // What the end of an item looks like to the playlist.
    static void FinishCurrent(const IntrusivePtr<Playlist>& playlist)
    {
        // The playlist is not told of the stop; it finds out at its next Execute. An index outside
        // the list makes at() throw, so there must be a current item.
        playlist->GetItems().at(playlist->GetCurrent()).sound->Stop();
    }

    ManualClock clock;
    TempFolder folder;
    // Not owned by the fixture: Instance hands out the shared repository.
    SoundRepository* repository { nullptr };
};

TEST_F(Repository, SoundsAreCachedByTheirPath)
{
    IntrusivePtr<Sound> sound = repository->GetSound(Path("a.wav"));
    ASSERT_TRUE(sound);
    // The same pointer, not just an equal sound, shows that the second call was answered from the
    // cache.
    EXPECT_EQ(repository->GetSound(Path("a.wav")), sound);
    EXPECT_EQ(sound->GetStackSize(), 1);
    EXPECT_TRUE(sound->Play());
}

TEST_F(Repository, PlaylistsShareTheirSounds)
{
    WriteXml("one.xml", "<playlist>" + SoundElement("a.wav", "0.5") + SoundElement("b.wav") + "</playlist>");
    WriteXml("two.xml", "<playlist>" + SoundElement("a.wav", "0.8") + "</playlist>");
    // Loading applies the volumes to the shared sounds at once, before any Play: a.wav stands at
    // 0.5 after the first file and at 0.8 after the second. An item without a volume has the
    // factor 1.
    IntrusivePtr<Playlist> one = repository->GetPlaylist(Path("one.xml"));
    ASSERT_TRUE(one);
    ASSERT_EQ(one->GetItems().size(), 2u);
    EXPECT_EQ(one->GetItems()[0].factor, 0.5f);
    EXPECT_EQ(one->GetItems()[1].factor, 1.0f);
    EXPECT_EQ(repository->GetSound(Path("a.wav"))->GetVolume(), 0.5f);

    IntrusivePtr<Playlist> two = repository->GetPlaylist(Path("two.xml"));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->GetItems()[0].sound, one->GetItems()[0].sound);
    EXPECT_EQ(repository->GetSound(Path("a.wav"))->GetVolume(), 0.8f) << "the second file sets the shared sound again";
    EXPECT_EQ(repository->GetPlaylist(Path("one.xml")), one);
    EXPECT_TRUE(one->IsStopped()) << "loaded playlists wait for Play";
    EXPECT_EQ(one->name, "PlayList");
}

TEST_F(Repository, PlaylistElementsAndTheirDefaults)
{
    // The path may be the element's own text instead of a source element. Of the two sounds here,
    // the second has a volume but no path, so one item remains, and the unknown element does no
    // harm.
    WriteXml("list.xml", "<playlist><sound>" + Path("a.wav") + "</sound><sound><volume>0.3</volume></sound>"
            "<other>ignored</other><playonce/></playlist>");
    IntrusivePtr<Playlist> playlist = repository->GetPlaylist(Path("list.xml"));
    ASSERT_TRUE(playlist);
    EXPECT_EQ(playlist->GetItems().size(), 1u) << "a sound without a path is skipped";
    EXPECT_TRUE(playlist->GetPlayOnce()) << "an empty playonce means true";

    // Upper case is accepted for yes. Both files have no sounds at all and still give a playlist.
    WriteXml("no.xml", "<playlist><playonce>no</playonce></playlist>");
    WriteXml("yes.xml", "<playlist><playonce>YES</playonce></playlist>");
    EXPECT_FALSE(repository->GetPlaylist(Path("no.xml"))->GetPlayOnce());
    EXPECT_TRUE(repository->GetPlaylist(Path("yes.xml"))->GetPlayOnce());
}

TEST_F(Repository, WrongOrMissingFilesGiveNothing)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    EXPECT_FALSE(repository->GetPlaylist(Path("missing.xml")));
    EXPECT_FALSE(repository->LoadPreloadList(Path("missing.xml")));
    EXPECT_FALSE(capture->Contains("Error reading")) << "no message of their own for missing files";

    // This file exists and is well formed but has the wrong root, so each loader refuses it with a
    // message that names the root it needs.
    WriteXml("settings.xml", "<settings/>");
    EXPECT_FALSE(repository->GetPlaylist(Path("settings.xml")));
    EXPECT_TRUE(capture->ContainsAtLevel(
        "Error reading playlist file \"" + Path("settings.xml") + "\" - root item must be <playlist>", LogLevelError.value));
    EXPECT_FALSE(repository->LoadPreloadList(Path("settings.xml")));
    EXPECT_TRUE(capture->ContainsAtLevel(
        "Error reading preload file \"" + Path("settings.xml") + "\" - root item must be <preload>", LogLevelError.value));
}

TEST_F(Repository, OneItemPlaysOverAndOver)
{
    WriteXml("one.xml", "<playlist>" + SoundElement("a.wav") + "</playlist>");
    IntrusivePtr<Playlist> playlist = repository->GetPlaylist(Path("one.xml"));
    playlist->Play();
    ASSERT_EQ(playlist->GetCurrent(), 0u);
    IntrusivePtr<Sound> sound = playlist->GetItems()[0].sound;
    EXPECT_TRUE(sound->IsPlaying());
    // The task manager runs the playlist here instead of a direct Execute, so the test also shows
    // that a playing playlist is among the application's tasks. With a single item the rule
    // against repeats can't hold, and index 0 is started again each time.
    for (int round = 0; round < 3; ++round) {
        sound->Stop();
        ASSERT_TRUE(Application::Instance()->GetTaskManager()->Update());
        EXPECT_TRUE(sound->IsPlaying()) << "round " << round;
        EXPECT_EQ(playlist->GetCurrent(), 0u);
    }
}

TEST_F(Repository, NoItemFollowsItself)
{
    WriteXml("three.xml", "<playlist>" + SoundElement("a.wav") + SoundElement("b.wav") + SoundElement("c.wav") + "</playlist>");
    IntrusivePtr<Playlist> playlist = repository->GetPlaylist(Path("three.xml"));
    playlist->Play();
    // Counts how often each item was chosen after the first. If the two items other than the
    // current one are equally likely, the chance that a given item is never chosen in 30 rounds is
    // at most 1 in 2^29, and the seed in SetUp keeps the outcome the same.
    std::vector<int> seen(3, 0);
    for (int round = 0; round < 30; ++round) {
        // Read before the item is finished, because Execute replaces the current index.
        size_t previous = playlist->GetCurrent();
        FinishCurrent(playlist);
        playlist->Execute();
        ASSERT_NE(playlist->GetCurrent(), previous);
        EXPECT_TRUE(playlist->GetItems()[playlist->GetCurrent()].sound->IsPlaying());
        ++seen[playlist->GetCurrent()];
    }
    for (int count : seen)
        EXPECT_GT(count, 0);
}

TEST_F(Repository, PlayOnceStopsAfterOneItem)
{
    WriteXml("once.xml", "<playlist>" + SoundElement("a.wav") + SoundElement("b.wav") + "<playonce>1</playonce></playlist>");
    IntrusivePtr<Playlist> playlist = repository->GetPlaylist(Path("once.xml"));
    playlist->Play();
    EXPECT_FALSE(playlist->IsStopped());
    size_t current = playlist->GetCurrent();
    // Asserted because FinishCurrent and the indexing below need a current item.
    ASSERT_NE(current, Playlist::kNoItem);
    FinishCurrent(playlist);
    // The first Execute finds the item ended and stops the playlist instead of choosing the other
    // one. The second must leave it that way, and a new Play must still start an item.
    playlist->Execute();
    EXPECT_TRUE(playlist->IsStopped());
    playlist->Execute();
    for (const Playlist::Item& item : playlist->GetItems())
        EXPECT_FALSE(item.sound->IsPlaying());
    playlist->Play();
    EXPECT_TRUE(playlist->GetItems()[playlist->GetCurrent()].sound->IsPlaying());
}

TEST_F(Repository, EmptyPlaylistStartsNothing)
{
    WriteXml("empty.xml", "<playlist><playonce/></playlist>");
    IntrusivePtr<Playlist> playlist = repository->GetPlaylist(Path("empty.xml"));
    // With no items there is nothing to choose: the current index stays at kNoItem, and Execute
    // must cope with that.
    playlist->Play();
    playlist->Execute();
    EXPECT_EQ(playlist->GetCurrent(), Playlist::kNoItem);
}

TEST_F(Repository, FadesFollowTheSystemClock)
{
    struct Case {
        float endVolume;
        bool stopsAtEnd;
    };
    // Both rounds pass the same flags to StartFade, so whether the playlist stops at the end
    // depends on the end volume alone: 0 stops it, while 0.01, though nearly silent, lets it play
    // on.
    const Case cases[] = { { 0.0f, true }, { 0.01f, false } };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endVolume);
        // Playlists are cached by path. With one name for both rounds, the second would get the
        // playlist that the first has already faded and stopped.
        std::string name = "fade" + std::to_string(index++) + ".xml";
        WriteXml(name, "<playlist>" + SoundElement("a.wav", "0.5") + "</playlist>");
        IntrusivePtr<Playlist> playlist = repository->GetPlaylist(Path(name));
        IntrusivePtr<Sound> sound = playlist->GetItems()[0].sound;
        // Play comes before StartFade, since a stopped playlist does not fade.
        playlist->Play();
        SetNow(1000);
        // The fade runs from 2000 to 3000, but the playlist takes the start volume of 0.5 already
        // at 1000, before the fade begins.
        playlist->StartFade(true, 2000, 3000, 0.5f, c.endVolume, true);
        playlist->Execute();
        EXPECT_EQ(playlist->GetVolume(), 0.5f);
        // Halfway through, the volume is the mean of both ends: 0.25 for an end volume of 0 and
        // 0.255 for 0.01. The item's factor of 0.5 then gives the sound 0.125 or 0.1275.
        SetNow(2500);
        playlist->Execute();
        EXPECT_NEAR(playlist->GetVolume(), (0.5f + c.endVolume) / 2, 1e-6);
        EXPECT_NEAR(sound->GetVolume(), playlist->GetVolume() * 0.5f, 1e-6);
        SetNow(3000);
        playlist->Execute();
        EXPECT_EQ(playlist->GetVolume(), c.endVolume);
        EXPECT_FALSE(playlist->IsFading());
        EXPECT_EQ(playlist->IsStopped(), c.stopsAtEnd);
        EXPECT_EQ(sound->IsPlaying(), !c.stopsAtEnd);
        // Both rounds share this cached sound, so it must not be left playing for what follows.
        sound->Stop();
    }
}

TEST_F(Repository, StoppedPlaylistDoesNotFade)
{
    WriteXml("list.xml", "<playlist>" + SoundElement("a.wav") + "</playlist>");
    IntrusivePtr<Playlist> playlist = repository->GetPlaylist(Path("list.xml"));
    SetNow(1000);
    // At 1050 the fade from 1 to 0 would be halfway, at 0.5. The playlist was never played, so its
    // volume stays at 1.
    playlist->StartFade(true, 1000, 1100, 1.0f, 0.0f, false);
    SetNow(1050);
    playlist->Execute();
    EXPECT_EQ(playlist->GetVolume(), 1.0f);
}

TEST_F(Repository, GroupVolumeSilencesMusicAndEndsFades)
{
    WriteXml("music.xml", "<playlist>" + SoundElement("a.wav", "0.5") + "</playlist>");
    WriteXml("preload.xml", "<preload><playlist><source>" + Path("music.xml") + "</source><group>1</group></playlist>"
            "<sound><source>" + Path("b.wav") + "</source></sound></preload>");
    // The preload list comes first, so that GetPlaylist and GetSound below return the cached
    // objects with their groups set. An entry without a group element gets group 0.
    ASSERT_TRUE(repository->LoadPreloadList(Path("preload.xml")));
    IntrusivePtr<Playlist> music = repository->GetPlaylist(Path("music.xml"));
    IntrusivePtr<Sound> musicSound = music->GetItems()[0].sound;
    IntrusivePtr<Sound> effect = repository->GetSound(Path("b.wav"));
    EXPECT_EQ(music->GetGroup(), 1);
    EXPECT_EQ(musicSound->GetGroup(), 1) << "items take the playlist's group";
    EXPECT_EQ(effect->GetGroup(), 0);

    music->Play();
    SetNow(1000);
    music->StartFade(true, 1000, 5000, 1.0f, 0.8f, false);
    // The group's volume takes effect at once and ends the running fade; otherwise the fade
    // towards 0.8 would bring the music back. The effect is in the other group and keeps its
    // volume.
    repository->SetVolume(0.0f, SoundRepository::kMusicGroup);
    EXPECT_EQ(music->GetVolume(), 0.0f);
    EXPECT_EQ(musicSound->GetVolume(), 0.0f);
    EXPECT_FALSE(music->IsFading());
    EXPECT_EQ(effect->GetVolume(), 1.0f);

    // The playlist volume of 0.6 times the item's factor of 0.5 gives 0.3. Coming back from
    // silence works only because the factor is kept apart from the sound's current volume, which
    // was 0.
    repository->SetVolume(0.6f, SoundRepository::kMusicGroup);
    EXPECT_NEAR(musicSound->GetVolume(), 0.3f, 1e-6);
    // Setting the same volume again must start from the factor and not from the present 0.3, which
    // would end at 0.15 if the share were applied twice.
    repository->SetVolume(0.6f, SoundRepository::kMusicGroup);
    EXPECT_NEAR(musicSound->GetVolume(), 0.3f, 1e-6) << "the item keeps its share of an unchanged playlist volume";
    repository->SetVolume(0.25f, SoundRepository::kSoundGroup);
    EXPECT_EQ(effect->GetVolume(), 0.25f);
}

TEST_F(Repository, PreloadEntriesSetStacksGroupsAndDelays)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    // The children of an entry are order-dependent: the first entry has its stack before its
    // source and fails, while the second names its source first and succeeds. The third gives only
    // a path as its text and gets the default stack of 1.
    WriteXml("preload.xml", "<preload>"
            "<sound><stack>2</stack><source>" + Path("a.wav") + "</source></sound>"
            "<sound><source>" + Path("b.wav") + "</source><group>1</group><stack>3</stack><holddelay>150</holddelay></sound>"
            "<sound>" + Path("c.wav") + "</sound>"
            "</preload>");
    // Holding the old sound keeps its memory in use, so the new one can't have the same address
    // and the comparison of pointers below is sound.
    IntrusivePtr<Sound> earlier = repository->GetSound(Path("b.wav"));
    // The failed entry makes the result false, yet the entries after it are still loaded, as the
    // checks below show.
    EXPECT_FALSE(repository->LoadPreloadList(Path("preload.xml"))) << "the first entry fails";

    IntrusivePtr<Sound> b = repository->GetSound(Path("b.wav"));
    EXPECT_NE(b, earlier) << "a preload entry replaces the cached sound";
    EXPECT_EQ(b->GetStackSize(), 3);
    EXPECT_EQ(b->GetGroup(), 1);
    EXPECT_EQ(b->GetHoldDelay(), 150);
    EXPECT_EQ(repository->GetSound(Path("c.wav"))->GetStackSize(), 1);
    EXPECT_FALSE(capture->Contains("Error reading"));
}

TEST_F(Repository, PlayByNameFindsSoundsAndPlaylists)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    WriteXml("later.xml", "<playlist>" + SoundElement("a.wav") + "</playlist>");

    EXPECT_TRUE(repository->PlayByName(Path("b.wav")));
    EXPECT_TRUE(repository->GetSound(Path("b.wav"))->IsPlaying());

    // This playlist has not been loaded before, so PlayByName has to load it from its path and
    // start it.
    EXPECT_TRUE(repository->PlayByName(Path("later.xml")));
    IntrusivePtr<Playlist> later = repository->GetPlaylist(Path("later.xml"));
    ASSERT_TRUE(later);
    EXPECT_FALSE(later->IsStopped());
    EXPECT_TRUE(later->GetItems()[0].sound->IsPlaying());

    later->Stop();
    // Cleared so that the check below sees only what the second call logs.
    capture->Clear();
    EXPECT_TRUE(repository->PlayByName(Path("later.xml")));
    EXPECT_FALSE(later->IsStopped()) << "the playlist, not a silent sound, is cached under its path";
    EXPECT_FALSE(capture->Contains("Failed to create Audiere sound object"));

    EXPECT_TRUE(repository->PlayByName(Path("missing.wav"))) << "a missing file is a silent sound";
    // The failure was logged at the first try. An empty log after the second shows that the silent
    // sound came from the cache and the file was not tried again.
    capture->Clear();
    EXPECT_TRUE(repository->PlayByName(Path("missing.wav")));
    EXPECT_TRUE(capture->GetEntries().empty()) << "and it is tried only once";
}

// Without an audio device the whole sound set loads and plays on as the program asks, and the one line about the
// device is all the log gets.
TEST(RepositoryWithoutDevice, SaysOnceThatSoundIsOff)
{
    // Set before the repository is first asked for, so that its device can't be opened.
    setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
    TempFolder folder;
    for (const char* name : { "a.wav", "b.wav" })
        WriteToneWav(folder / name, 100);
    folder.WriteFile("music.xml", "<playlist><sound><source>" + (folder / "a.wav") + "</source></sound></playlist>");
    folder.WriteFile("preload.xml", "<preload><sound><source>" + (folder / "a.wav")
            + "</source><stack>3</stack></sound><playlist><source>" + (folder / "music.xml")
            + "</source><group>1</group></playlist></preload>");
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    SoundRepository* repository = SoundRepository::Instance();

    // The entry asks for a stack of 3 and gets 0, but this is no failure without a device: the
    // list as a whole still succeeds. The playlist shares a.wav with the sound entry.
    EXPECT_TRUE(repository->LoadPreloadList(folder / "preload.xml"));
    EXPECT_EQ(repository->GetSound(folder / "a.wav")->GetStackSize(), 0);
    EXPECT_FALSE(repository->GetSound(folder / "a.wav")->Play());
    repository->GetPlaylist(folder / "music.xml")->Play();
    EXPECT_TRUE(repository->PlayByName(folder / "b.wav"));
    EXPECT_TRUE(repository->PlayByName(folder / "music.xml"));
    // Even a missing file gets no message of its own here, since its load is not attempted without
    // a device.
    PlaySound(folder / "missing.wav");
    repository->SetVolume(0.5f, SoundRepository::kMusicGroup);
    EXPECT_EQ(capture->TextsFromLevel(LogLevelInfo.value),
        "Failed to create Audiere audio device. There is no audio device: sound is off.\n")
        << capture->AllText();
}

}
