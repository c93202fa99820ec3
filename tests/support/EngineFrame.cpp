/*
 * Runs the engine's loop for one frame with a test's code inside it. The frame function is a plain
 * pointer that can't capture, so RunOneFrame passes the callback through s_check, and CheckAndStop
 * returns true to end the loop. The other helpers build on this to run tasks, screens or clicks.
 */
#include "support/EngineFrame.h"

#include "core/app/Application.h"
#include "gui/GUIComponent.h"
#include "gui/ScreenManager.h"
#include "platform/HGE.h"
#include "support/EngineEvents.h"

#include <SDL.h>

#include <cmath>
#include <vector>

namespace {

std::function<void()> s_check;

bool CheckAndStop()
{
    if (s_check)
        s_check();
    return true;
}

void PushNamedKey(const char* name, bool down)
{
    SDL_Event event {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = SDL_GetScancodeFromName(name);
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
    SDL_PushEvent(&event);
}

}

bool RunOneFrame(HGE* hge, const std::function<void()>& check)
{
    s_check = check;
    hge->System_SetState(HGE_FRAMEFUNC, &CheckAndStop);
    // Lets the frame run even though the window has no focus.
    hge->System_SetState(HGE_DONTSUSPEND, true);
    bool started = hge->System_Start();
    // Dropped at once, as the callback may refer to the caller's locals.
    s_check = nullptr;
    return started;
}

void RunTasksAt(HGE* hge, int x, int y)
{
    hge->Input_SetMousePos(static_cast<float>(x), static_cast<float>(y));
    RunOneFrame(hge, [] { Application::Instance()->GetTaskManager()->Update(); });
}

void RunScreensAt(HGE* hge, WindowPoint at)
{
    hge->Input_SetMousePos(static_cast<float>(at.x), static_cast<float>(at.y));
    RunOneFrame(hge, [] {
        // Walks a copy of the list, since a screen may open or close others while it executes.
        for (const IntrusivePtr<Screen>& screen : std::vector(ScreenManager::Instance()->GetScreens()))
            screen->Execute();
    });
}

WindowPoint WindowPointOf(const GUIComponent& component, int width, int height)
{
    const Vector3 at = component.GetWorldPosition();
    // Moves the origin from the centre to the corner: x -100.4 in a width of 800 gives 300.
    return { static_cast<int>(std::lround(at.x)) + width / 2, static_cast<int>(std::lround(at.y)) + height / 2 };
}

void ClickWithFrames(WindowPoint at, const std::function<void(WindowPoint)>& frame)
{
    // Press and release each get a frame of their own, after one with the mouse up.
    frame(at);
    engine_events::PressButton(1);
    frame(at);
    engine_events::ReleaseButton(1);
    frame(at);
}

namespace engine_events {

void PressNamedKey(const char* name)
{
    PushNamedKey(name, true);
}

void ReleaseNamedKey(const char* name)
{
    PushNamedKey(name, false);
}

}
