/*
 * Drives one GUI screen with made-up mouse events on a manual clock and reads back the pixels it
 * draws. OpenSample has to run first, since it sets the graph, engine and screen that the other
 * helpers use. The mouse helpers end in Frame, which advances the time, places the mouse and
 * executes the screen.
 */
#include "support/GuiSampleTest.h"

#include "core/app/Application.h"
#include "core/task/Timer.h"
#include "gui/GUIScreen.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"
#include "platform/HGE.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/ProjectData.h"
#include "support/SceneGraphSetUp.h"

#include <cmath>
#include <vector>

int GuiSampleTest::WindowX(float x)
{
    // Rounds first, then moves the origin from the centre to the left edge: x = 10.6 gives 11 +
    // 200 = 211.
    return static_cast<int>(std::lround(x)) + kWidth / 2;
}

int GuiSampleTest::WindowY(float y)
{
    return static_cast<int>(std::lround(y)) + kHeight / 2;
}

void GuiSampleTest::OpenSample(const char* path)
{
    ASSERT_EQ(LinkProjectData(), "");
    graph = StartGuiScene(storage, kWidth, kHeight);
    ASSERT_TRUE(graph);
    hge = graph->GetEngine();
    log = LogCapture::AttachToMainLog();
    ClickBlockedUntil = 0;
    Advance(1000);
    screen = MakeCounted<GUIScreen>();
    ASSERT_TRUE(screen->Load(path)) << path;
    ScreenManager::Instance()->Push(screen, 0, true);
}

void GuiSampleTest::TearDown()
{
    ScreenManager::Instance()->RemoveAll();
}

void GuiSampleTest::Advance(int64_t ms)
{
    clock.AdvanceMilliseconds(ms);
    Application::Instance()->GetTimer()->Execute();
    Application::Instance()->GetGameTimer()->Execute();
}

void GuiSampleTest::Frame(float x, float y, int64_t ms)
{
    Advance(ms);
    hge->Input_SetMousePos(static_cast<float>(WindowX(x)), static_cast<float>(WindowY(y)));
    RunOneFrame(hge, [this] { screen->Execute(); });
}

void GuiSampleTest::Press(float x, float y, int64_t ms)
{
    // Queued before the frame, because the frame takes the queued events in.
    engine_events::PressButton(1);
    Frame(x, y, ms);
}

void GuiSampleTest::Release(float x, float y, int64_t ms)
{
    engine_events::ReleaseButton(1);
    Frame(x, y, ms);
}

void GuiSampleTest::Click(float x, float y, int64_t hoverMs)
{
    Frame(x, y, hoverMs);
    Press(x, y);
    Release(x, y);
}

void GuiSampleTest::Wheel(float x, float y, int steps)
{
    // The first frame brings the mouse to the point, so that the wheel turns over what lies there.
    Frame(x, y);
    engine_events::TurnWheel(steps);
    Frame(x, y);
}

uint32_t GuiSampleTest::PixelAt(float x, float y)
{
    std::vector<uint32_t> pixels = RenderFrame(graph);
    if (pixels.empty())
        return 0;
    // Pixels lie row by row: the point (0, 0) is at 150 * 400 + 200 = 60200. The mask drops the
    // top byte, the alpha.
    return pixels.at(static_cast<size_t>(WindowY(y)) * kWidth + static_cast<size_t>(WindowX(x))) & 0xFFFFFF;
}
