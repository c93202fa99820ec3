/*
 * Queues made-up SDL events so that the engine meets them as if a real window had received them.
 * Each function fills a zeroed event and pushes it, with shared helpers for keys, buttons and
 * window events. Nothing is handled here: events take effect in the order pushed, once the engine
 * polls the queue.
 */
#include "support/EngineEvents.h"

#include <SDL.h>
#include <cstring>

namespace engine_events {

namespace {

SDL_Scancode ScancodeOf(Key key)
{
    // Without a default label a compiler can warn when a new Key has no case.
    switch (key) {
    case Key::Return: return SDL_SCANCODE_RETURN;
    case Key::LeftAlt: return SDL_SCANCODE_LALT;
    case Key::RightCtrl: return SDL_SCANCODE_RCTRL;
    case Key::LeftShift: return SDL_SCANCODE_LSHIFT;
    case Key::RightShift: return SDL_SCANCODE_RSHIFT;
    case Key::D: return SDL_SCANCODE_D;
    case Key::A: return SDL_SCANCODE_A;
    case Key::Tab: return SDL_SCANCODE_TAB;
    case Key::LeftCtrl: return SDL_SCANCODE_LCTRL;
    case Key::F1: return SDL_SCANCODE_F1;
    }
    return SDL_SCANCODE_UNKNOWN;
}

void PushKey(Key key, bool down)
{
    SDL_Event event {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = ScancodeOf(key);
    // The key code is taken from the current layout, so it agrees with the scancode.
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
    SDL_PushEvent(&event);
}

void PushButton(int button, bool down)
{
    SDL_Event event {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = static_cast<Uint8>(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
}

void PushWindowEvent(Uint8 kind)
{
    SDL_Event event {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    SDL_PushEvent(&event);
}

}

void PressKey(Key key)
{
    PushKey(key, true);
}

void ReleaseKey(Key key)
{
    PushKey(key, false);
}

void TypeText(const char* utf8)
{
    SDL_Event event {};
    event.type = SDL_TEXTINPUT;
    // One byte less than the buffer is copied, so the zeroed event keeps its terminator and longer
    // text is cut.
    std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
    SDL_PushEvent(&event);
}

void PressButton(int button)
{
    PushButton(button, true);
}

void ReleaseButton(int button)
{
    PushButton(button, false);
}

void MoveMouse(int x, int y)
{
    SDL_Event event {};
    event.type = SDL_MOUSEMOTION;
    // The position is absolute within the window; the relative motion stays zero.
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

void TurnWheel(int steps)
{
    SDL_Event event {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = steps;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
}

void LoseFocus()
{
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
}

void GainFocus()
{
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
}

void RequestClose()
{
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event event {};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

void SignalTermination()
{
    SDL_Event event {};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

}
