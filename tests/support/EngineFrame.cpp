#include "support/EngineFrame.h"

#include "platform/HGE.h"

#include <SDL.h>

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
    hge->System_SetState(HGE_DONTSUSPEND, true);
    bool started = hge->System_Start();
    s_check = nullptr;
    return started;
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
