/*
 * Drives the main loop frame by frame with a hand-moved clock and checks what the scene graph, the
 * timers and the log show. A test writes its settings, calls Start and gives RunFrames a callback.
 * RunFrames wraps that in s_script, which ScriptFrame calls from the application's frame hook
 * until it returns true. Events pushed inside a callback are taken in at the following frame, so
 * their effects appear one frame late. Settings needed at start-up have to be written before
 * Start. The script and the counters sit at file scope because the hooks are plain functions.
 */
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "core/log/LogLevel.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"
#include "sound/SoundRepository.h"
#include "support/EngineEvents.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/TempFolder.h"
#include "support/ToneFile.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using engine_events::Key;

// The frame hook runs the test's script once per frame: frame numbers count from 1; true ends the loop.
std::function<bool(int)> s_script;
int s_frame = 0;

// Counts before it calls, so s_frame still holds the number of frames run once the loop has ended.
// The script must be set by then, because calling an empty std::function throws.
bool ScriptFrame()
{
    ++s_frame;
    return s_script(s_frame);
}

class IdleScreen : public Screen {
public:
    void ProcessInput() override { }
};

// The members are built before SetUp runs, so the manual clock is in place and the log is being
// captured before a test first asks for the SceneGraph. The tests read its construction messages
// from that capture.
class MainLoop : public testing::Test {
protected:
    void SetUp() override
    {
        // The trailing slash is part of the stored path; the start-up failure message repeats the
        // path with it.
        Application::Instance()->SetStoragePath(storage.Path() + "/");
        ConfigData& settings = *Config::Instance()->data;
        settings.fullScreen = false;
        settings.maxFps = 100;
        s_frame = 0;
        Application::Instance()->SetFrameHook(&ScriptFrame);
    }

    SceneGraph* Start()
    {
        SceneGraph* scene = SceneGraph::Instance();
        // An EXPECT, since a failed ASSERT returns without a value and this function has to return
        // the pointer.
        EXPECT_TRUE(scene->IsInitialised());
        ScreenManager::InstallSceneGraphHooks(*scene);
        return scene;
    }

    // Runs the loop for the given number of frames, advancing the clock by step milliseconds per frame.
    void RunFrames(int frames, int64_t step, const std::function<void(int)>& each = {})
    {
        s_frame = 0;
        // frames and step are copied, but each is captured by reference and clock is reached
        // through the fixture, so the script is good only while RunFrames is still running.
        s_script = [&, frames, step](int frame) {
            if (each)
                each(frame);
            // The clock moves after the callback, so the callback of frame n sees it (n - 1) *
            // step milliseconds on from the start of the run.
            clock.AdvanceMilliseconds(step);
            return frame >= frames;
        };
        // A failed ASSERT here leaves RunFrames but not the test that called it.
        ASSERT_TRUE(SceneGraph::Instance()->Run());
    }

    ManualClock clock;
    TempFolder storage;
    IntrusivePtr<LogCapture> capture { LogCapture::AttachToMainLog() };
};

TEST_F(MainLoop, OpensTheWindowAndRunsTasksEveryFrame)
{
    SceneGraph* scene = Start();
    // The fixture sets no window size, so 800x600 is the default that start-up works with.
    EXPECT_TRUE(capture->ContainsAtLevel("Set screen mode: 800x600x32", LogLevelInfo.value));
    EXPECT_TRUE(capture->Contains("SceneGraph is constructed."));
    EXPECT_FALSE(capture->Contains("Inappropriate screen resolution"));
    EXPECT_EQ(Application::Instance()->GetCrashReportMode(), 1);
    EXPECT_EQ(ScreenWidth, 800.0f);
    EXPECT_EQ(ScreenHeight, 600.0f);
    EXPECT_TRUE(scene->IsWindowed());
    EXPECT_TRUE(scene->IsSystemCursorShown());
    EXPECT_NE(storage.ReadFile("hgelog.txt").find("Screen: 800x600"), std::string::npos);
    EXPECT_NE(Application::Instance()->GetTaskManager()->GetStatistics().find("*SceneGraph [0]"), std::string::npos);

    int64_t before = Application::Instance()->GetTimer()->GetTime();
    // Five frames move the clock 5 * 10 = 50 ms; a result of 40 would mean that the timer had
    // missed the last frame's step.
    RunFrames(5, 10);
    EXPECT_EQ(s_frame, 5);
    EXPECT_EQ(Application::Instance()->GetTimer()->GetTime() - before, 50) << "each frame's pass sees the time its hook moved on";
}

TEST_F(MainLoop, SizeNoDisplayModeFitsFallsBackTo800By600)
{
    ConfigData& settings = *Config::Instance()->data;
    settings.windowWidth = 5000;
    settings.windowHeight = 4000;
    // The rejected size is also replaced in the settings themselves, so later readers find 800 and
    // 600 there instead of 5000 and 4000.
    Start();
    EXPECT_TRUE(capture->ContainsAtLevel("Inappropriate screen resolution detected and changed to default.", LogLevelWarning.value));
    EXPECT_EQ(settings.windowWidth, 800);
    EXPECT_EQ(settings.windowHeight, 600);
    EXPECT_TRUE(capture->Contains("Set screen mode: 800x600x32"));
}

// Left Alt goes down in frame 1 and stays down, so the toggles come from Return: pressed in frames
// 1, 7 and 11, seen in frames 2, 8 and 12. Holding Return from frame 2 to frame 5 must not toggle
// again. The mode is recorded before the frame pushes its own keys.
TEST_F(MainLoop, AltEnterTogglesOncePerPress)
{
    SceneGraph* scene = Start();
    std::vector<bool> windowed;
    RunFrames(13, 10, [&](int frame) {
        windowed.push_back(scene->IsWindowed());
        if (frame == 1) {
            engine_events::PressKey(Key::LeftAlt);
            engine_events::PressKey(Key::Return);
        }
        if (frame == 7 || frame == 11)
            engine_events::PressKey(Key::Return);
        // Frame 11 queues the press above and then this release, so both wait for frame 12, which
        // must still toggle.
        if (frame == 5 || frame == 9 || frame == 11)
            engine_events::ReleaseKey(Key::Return);
    });
    // Keys pushed by the hook of frame n are held when frame n + 1 is drawn; Enter pressed and released between two
    // frames is held for one.
    std::vector<bool> expected = { true, false, false, false, false, false, false, true, true, true, true, false, false };
    EXPECT_EQ(windowed, expected);
    EXPECT_TRUE(Config::Instance()->data->fullScreen);
}

void DrawNothing()
{
}

// The same two keys that made the window full screen by frame 2 in the previous test do nothing
// here. A program that sets a draw hook therefore has to handle that key combination itself.
TEST_F(MainLoop, DrawHookReplacesDrawingAndTheFullScreenKeys)
{
    SceneGraph* scene = Start();
    Application::Instance()->SetDrawHook(&DrawNothing);
    RunFrames(5, 10, [&](int frame) {
        if (frame == 1) {
            engine_events::PressKey(Key::LeftAlt);
            engine_events::PressKey(Key::Return);
        }
    });
    EXPECT_TRUE(scene->IsWindowed());
}

bool s_allowExit = false;
int s_exitAsked = 0;

// Counts its calls so that the test can tell how often leave to exit is asked; returning false
// keeps the game running.
bool ExitHook()
{
    ++s_exitAsked;
    return s_allowExit;
}

TEST_F(MainLoop, ClosingTheWindowShutsDownUnlessTheHookRefuses)
{
    Start();
    Application::Instance()->SetExitHook(&ExitHook);
    RunFrames(4, 10, [](int frame) {
        if (frame == 1)
            engine_events::RequestClose();
    });
    EXPECT_EQ(s_frame, 4) << "a refusing exit hook leaves the game running";
    EXPECT_EQ(s_exitAsked, 1);
    EXPECT_FALSE(capture->Contains("* Core shutdown"));

    // Puts something on the stack, so that finding it empty at the end proves it was cleared.
    ScreenManager::Instance()->Push(MakeCounted<IdleScreen>(), 0, true);
    s_allowExit = true;
    // The script would allow 100 frames, so stopping at frame 2 shows that the shut-down ended the
    // loop.
    RunFrames(100, 10, [](int frame) {
        if (frame == 1)
            engine_events::RequestClose();
    });
    EXPECT_EQ(s_frame, 2) << "the next pass finds no task and ends the loop";
    // The counter carries on from the refused attempt: 1 + 2 = 3.
    EXPECT_EQ(s_exitAsked, 3) << "asked by the exit callback and again by the shut-down";
    EXPECT_TRUE(capture->Contains("* Core shutdown"));
    EXPECT_TRUE(ScreenManager::Instance()->GetScreens().empty()) << "the screen stack is emptied first";
    EXPECT_EQ(Application::Instance()->GetExitCode(), 0);
}

// Focus goes in frame 1 and comes back in frame 3, with one snapshot taken per frame. Index 1,
// which is frame 2, therefore shows the background state, and index 3, which is frame 4, shows the
// state after the return.
TEST_F(MainLoop, FocusLossSilencesHoldsClocksAndBlocksClicks)
{
    WriteToneWav(storage / "effect.wav", 1000);
    WriteToneWav(storage / "music.wav", 1000);
    storage.WriteFile("music.xml", "<playlist><sound><source>" + (storage / "music.wav") + "</source></sound></playlist>");
    storage.WriteFile("preload.xml", "<preload><sound>" + (storage / "effect.wav") + "</sound><playlist><source>"
            + (storage / "music.xml") + "</source><group>1</group></playlist></preload>");
    SoundRepository* sounds = SoundRepository::Instance();
    ASSERT_TRUE(sounds->LoadPreloadList(storage / "preload.xml"));
    IntrusivePtr<Sound> effect = sounds->GetSound(storage / "effect.wav");
    IntrusivePtr<Playlist> music = sounds->GetPlaylist(storage / "music.xml");
    ConfigData& settings = *Config::Instance()->data;
    // Two different levels, so that swapping them on the return of focus would show.
    settings.soundVolume = 0.7f;
    settings.musicVolume = 0.4f;

    SceneGraph* scene = Start();
    HGE* engine = scene->GetEngine();
    Application* application = Application::Instance();
    IntrusivePtr<Timer> gameTimer = application->GetGameTimer();
    IntrusivePtr<Timer> systemClock = application->GetTimer();
    struct Seen {
        float effectVolume { -1 };
        float musicVolume { -1 };
        bool gameRunning { false };
        bool systemRunning { false };
        bool active { false };
        int fps { 0 };
        int64_t clickBlock { 0 };
        int64_t now { 0 };
    };
    std::vector<Seen> seen;
    RunFrames(6, 10, [&](int frame) {
        if (frame == 1)
            engine_events::LoseFocus();
        if (frame == 3)
            engine_events::GainFocus();
        seen.push_back({ effect->GetVolume(), music->GetVolume(), gameTimer->IsRunning(), systemClock->IsRunning(),
            application->IsActive(), engine->System_GetState(HGE_FPS), ClickBlockedUntil, systemClock->GetTime() });
    });
    const Seen& away = seen[1];
    EXPECT_EQ(away.effectVolume, 0.0f);
    EXPECT_EQ(away.musicVolume, 0.0f);
    EXPECT_FALSE(away.gameRunning);
    EXPECT_FALSE(away.systemRunning) << "held while start-up has not cleared the switch";
    EXPECT_FALSE(away.active);
    EXPECT_EQ(away.fps, 10);
    EXPECT_EQ(away.clickBlock, away.now + 1000);

    const Seen& back = seen[3];
    EXPECT_EQ(back.effectVolume, 0.7f);
    EXPECT_EQ(back.musicVolume, 0.4f);
    EXPECT_TRUE(back.gameRunning);
    EXPECT_TRUE(back.systemRunning);
    EXPECT_TRUE(back.active);
    // This is the maxFps from SetUp; in the background the limit was cut to 10.
    EXPECT_EQ(back.fps, 100);
    // The return sets its own block of 500 ms counted from this frame's time, where the loss had
    // set 1000 ms.
    EXPECT_EQ(back.clickBlock, back.now + 500);
}

TEST_F(MainLoop, SystemClockRunsInTheBackgroundOnceTheSwitchIsCleared)
{
    SceneGraph* scene = Start();
    // Clears the switch that let the previous test's system clock stop. The game timer is held on
    // focus loss in both cases.
    scene->SetHoldClockOnFocusLoss(false);
    IntrusivePtr<Timer> systemClock = Application::Instance()->GetTimer();
    IntrusivePtr<Timer> gameTimer = Application::Instance()->GetGameTimer();
    // Both flags start at the opposite of what is expected, so the test fails if the frame 2
    // callback does not run.
    bool systemRunning = false;
    bool gameRunning = true;
    RunFrames(3, 10, [&](int frame) {
        if (frame == 1)
            engine_events::LoseFocus();
        if (frame == 2) {
            systemRunning = systemClock->IsRunning();
            gameRunning = gameTimer->IsRunning();
        }
    });
    EXPECT_TRUE(systemRunning);
    EXPECT_FALSE(gameRunning);
}

// The background is one counted hold: another holder's hold outlives the return of the focus, and a loss reported
// twice needs one return.
TEST_F(MainLoop, TheBackgroundHoldCountsWithTheOtherHolds)
{
    Start();
    IntrusivePtr<Timer> gameTimer = Application::Instance()->GetGameTimer();
    std::vector<int32_t> holds;
    RunFrames(6, 10, [&](int frame) {
        if (frame == 1) {
            gameTimer->AddHold();
            engine_events::LoseFocus();
        }
        if (frame == 2)
            engine_events::LoseFocus();
        if (frame == 3)
            engine_events::GainFocus();
        if (frame == 5)
            gameTimer->RemoveHold();
        // Frame 1 has the test's own hold, 1. Frame 2 adds the background, 2. The repeated loss
        // adds nothing in frame 3. The return takes one off in frame 4, and frame 5 removes the
        // test's hold, leaving 0.
        holds.push_back(gameTimer->GetHoldCount());
    });
    // An event pushed in a frame is taken in at the next one.
    EXPECT_EQ(holds, (std::vector<int32_t> { 1, 2, 2, 1, 0, 0 }));
    EXPECT_TRUE(gameTimer->IsRunning());
}

// The level outlives a run, so a run starts where the one before it ended: up to 10, down to 0,
// back to 10. The runs are long enough for the level to settle, for example 40 frames of 60 ms are
// 2.4 seconds.
TEST_F(MainLoop, EffectsLevelFollowsTheFrameRate)
{
    Start();
    std::vector<int> levels;
    auto record = [&](int) { levels.push_back(EffectsLevel); };

    RunFrames(150, 10, record); // 100 frames a second
    EXPECT_EQ(EffectsLevel, 10);

    RunFrames(40, 60, record); // about 16 frames a second
    EXPECT_EQ(EffectsLevel, 0);

    // Drops the earlier records, so that the 5 counted below belongs to the climb from 0 to 10.
    levels.clear();
    RunFrames(300, 12, record); // about 83 frames a second
    EXPECT_EQ(EffectsLevel, 10);
    // Compares neighbouring frames: a rise of more than 1 fails, while a fall of any size passes.
    for (size_t i = 1; i < levels.size(); ++i)
        EXPECT_LE(levels[i] - levels[i - 1], 1) << "one step per check";
    EXPECT_GT(std::count(levels.begin(), levels.end(), 5), 0);

    RunFrames(150, 14, record); // about 71 frames a second: the level stays
    EXPECT_EQ(EffectsLevel, 10);
}

TEST_F(MainLoop, DebugOverlayEveryPeriodWhileSwitchedOn)
{
    Start();
    auto overlays = [&] {
        int count = 0;
        // Searching backwards from position 0 can match only at the front, so this is a prefix
        // test that adds 0 or 1.
        for (const LogCapture::Entry& entry : capture->GetEntries())
            count += entry.text.rfind("FPS: ", 0) == 0;
        return count;
    };
    RunFrames(20, 100);
    EXPECT_EQ(overlays(), 0);

    // One screen on the stack, one more alive off it.
    ScreenManager::Instance()->Push(MakeCounted<IdleScreen>(), 0, true);
    // Kept in a local variable so that it stays alive and makes the second number of "scr: 1/2".
    IntrusivePtr<Screen> offStack = MakeCounted<IdleScreen>();
    Config::Instance()->data->debugInfo = true;
    // With frames of 100 ms the first moment past 330 ms is 400 ms, which gives 2000 / 400 = 5
    // overlays.
    RunFrames(20, 100); // 2000 ms: one overlay per more than 330 ms
    EXPECT_EQ(overlays(), 5);
    std::string line;
    for (const LogCapture::Entry& entry : capture->GetEntries()) {
        if (entry.text.rfind("FPS: ", 0) == 0)
            line = entry.text;
    }
    EXPECT_NE(line.find(", scr: 1/2, guicmp: 0, "), std::string::npos) << line;

    ShowTaskStatistics = true;
    RunFrames(5, 100);
    EXPECT_TRUE(capture->Contains("*SceneGraph [0]"));
}

}

namespace {

// The driver name has to be set before the scene graph is first asked for, because the engine is
// started during that call. The object still comes back after the failure, but it reports itself
// uninitialised and leaves no task in the task manager.
TEST_F(MainLoop, EngineThatCannotStartShutsTheCoreDown)
{
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    // Capturing must begin before Instance(), since the question is written while that call runs.
    testing::internal::CaptureStderr();
    SceneGraph* scene = SceneGraph::Instance();
    std::string asked = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(scene->IsInitialised());
    // Headless, the question goes to standard error and the answer is No.
    EXPECT_NE(asked.find("Error: An error in the game occurred:\n" + scene->GetEngine()->System_GetErrorMessage()
                  + "\nIf you would like to help us fix it, please send us the files \"log.txt\" and \"hgelog.txt\" from"),
        std::string::npos)
        << asked;
    EXPECT_NE(asked.find(storage.Path() + "/\nto our e-mail address"), std::string::npos) << asked;
    bool fatal = false;
    // The prefix is 26 characters long, so a longer text means that a reason follows it.
    for (const LogCapture::Entry& entry : capture->GetEntries())
        fatal |= entry.level == LogLevelFatal.value && entry.text.rfind("Failed to initialize HGE: ", 0) == 0 && entry.text.size() > 26;
    EXPECT_TRUE(fatal) << capture->AllText();
    EXPECT_TRUE(capture->Contains("* Core shutdown"));
    EXPECT_TRUE(capture->Contains("SceneGraph is constructed."));
    EXPECT_EQ(Application::Instance()->GetCrashReportMode(), 1);
    EXPECT_EQ(Application::Instance()->GetTaskManager()->GetStatistics().find("*SceneGraph"), std::string::npos);
}

TEST_F(MainLoop, ResourcesAndTheSystemCursor)
{
    Config::Instance()->data->systemCursor = false;
    SceneGraph* scene = Start();
    EXPECT_FALSE(scene->IsSystemCursorShown());
    // The call changes both the live cursor state and the stored setting.
    scene->SetSystemCursor(true);
    EXPECT_TRUE(scene->IsSystemCursorShown());
    EXPECT_TRUE(Config::Instance()->data->systemCursor);

    storage.WriteFile("gui/layout.xml", "<screen/>");
    uint32_t size = 0;
    void* data = scene->LoadResource(storage / "gui/layout.xml", &size);
    ASSERT_NE(data, nullptr);
    // The string is built from the reported size, so the test does not rely on a terminating zero.
    // The buffer then goes back through FreeResource.
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "<screen/>");
    scene->FreeResource(data);
    // A file that does not exist gives null, so callers have to check the pointer before using the
    // data.
    EXPECT_EQ(scene->LoadResource(storage / "gui/missing.xml", &size), nullptr);
}

}
