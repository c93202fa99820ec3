/*
 * Sizes and places the window, and turns SDL events into the input state that the Input_ methods
 * read. ProcessEvents draws events through NextEvent, which ends the frame's intake at a key
 * change that would hide an earlier one; OnKey and OnButton then record the changes let through.
 * Held keys last across frames, while presses, releases, typed characters and wheel movement last
 * until ClearFrameInput. NextEvent judges each event against the current held state, so one event
 * must be applied before the next is taken.
 */
#include "platform/HGEState.h"

#include "platform/CodePage.h"
#include "platform/KeyMap.h"

#include <algorithm>
#include <cstring>

void HGE::State::WindowSize(int display, int& width, int& height) const
{
    // Set first, so that a failed or empty desktop query leaves the screen size as the answer.
    width = screenWidth;
    height = screenHeight;
    SDL_DisplayMode desktop {};
    if (windowed || SDL_GetDesktopDisplayMode(display, &desktop) != 0 || desktop.w <= 0 || desktop.h <= 0)
        return;
    width = desktop.w;
    height = desktop.h;
}

void HGE::State::ApplyWindowed()
{
    if (!window)
        return;
    // Full screen is left before the resize and entered after the move, so that the new size
    // applies to an ordinary window and full screen covers the display chosen here.
    if (windowed)
        SDL_SetWindowFullscreen(window, 0);
    // SDL reports failure as a negative index; display 0 is used then.
    int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    int width = 0;
    int height = 0;
    WindowSize(display, width, height);
    SDL_SetWindowSize(window, width, height);
    // Without a window manager nothing else would move it: a window grown in place runs off its display.
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    if (!windowed)
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void HGE::State::ApplyCursor()
{
    if (window)
        SDL_ShowCursor(hideMouse ? SDL_DISABLE : SDL_ENABLE);
}

// Changes nothing, so KeyChangedBy can ask ahead of the event and OnKey while applying it. The
// position being released is skipped because its flag may still be set. With both Shifts down,
// releasing the left one finds the right one and the answer is true.
bool HGE::State::HeldAfter(int key, SDL_Scancode scancode, bool down) const
{
    if (down)
        return true;
    // Both Shift keys (and Ctrl, Alt, Enter) share one virtual key: it is held while either is.
    for (int other = 0; other < SDL_NUM_SCANCODES; ++other) {
        if (other != scancode && scancodesHeld[other] && platform::VirtualKeyOf(static_cast<SDL_Scancode>(other)) == key)
            return true;
    }
    return false;
}

void HGE::State::OnKey(SDL_Scancode scancode, bool down)
{
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return;
    bool wasHeld = scancodesHeld[scancode];
    int key = platform::VirtualKeyOf(scancode);
    bool held = key != 0 && HeldAfter(key, scancode, down);
    scancodesHeld[scancode] = down;
    if (key == 0)
        return;
    virtualKeysHeld[key] = held;
    if (down) {
        // SDL's repeated key-downs arrive here too, so a key kept down reads as pressed again and
        // queues its control character again.
        pressedThisFrame[key] = true;
        lastKey = key;
        if (int character = platform::ControlCharacterOf(key))
            typedChars.push_back(character);
    } else if (wasHeld) {
        // Reported even if another position still holds the same virtual key. A key-up for a
        // position not marked held, as after ReleaseAllKeys, reports nothing.
        releasedThisFrame[key] = true;
    }
}

void HGE::State::OnButton(uint8_t button, bool down)
{
    int key = platform::ButtonKeyOf(button);
    if (key == 0)
        return;
    virtualKeysHeld[key] = down;
    if (down) {
        pressedThisFrame[key] = true;
        lastKey = key;
    } else {
        releasedThisFrame[key] = true;
    }
}

// Held keys, the mouse position and a waiting event survive this; the waiting event is then free
// to be taken.
void HGE::State::ClearFrameInput()
{
    pressedThisFrame.fill(false);
    releasedThisFrame.fill(false);
    ForgetFrameChanges();
    lastKey = 0;
    typedChars.clear();
    wheel = 0;
}

void HGE::State::ForgetFrameChanges()
{
    changedThisFrame.fill(false);
    pressedSinceFrame = false;
}

// Once the focus is lost, key-ups may go to another window, and keys left marked would stay held.
// No releases are reported for them.
void HGE::State::ReleaseAllKeys()
{
    scancodesHeld.fill(false);
    virtualKeysHeld.fill(false);
}

int HGE::State::KeyChangedBy(const SDL_Event& event) const
{
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        SDL_Scancode scancode = event.key.keysym.scancode;
        if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
            return 0;
        int key = platform::VirtualKeyOf(scancode);
        if (key == 0)
            return 0;
        // Key repeats, or a second Shift pressed while the first is down, leave the held state as
        // it is and give 0, so they never wait.
        return HeldAfter(key, scancode, event.type == SDL_KEYDOWN) != virtualKeysHeld[key] ? key : 0;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        int key = platform::ButtonKeyOf(event.button.button);
        return key != 0 && (event.type == SDL_MOUSEBUTTONDOWN) != virtualKeysHeld[key] ? key : 0;
    }
    return 0;
}

bool HGE::State::NextEvent(SDL_Event& event)
{
    if (waitingEvent) {
        event = *waitingEvent;
        waitingEvent.reset();
    } else if (!SDL_PollEvent(&event)) {
        return false;
    }
    int key = KeyChangedBy(event);
    if (key == 0)
        return true;
    bool press = !virtualKeysHeld[key];
    // If A down, A up and B down arrive together, A down is taken, A up waits here, and B down
    // stays in SDL's queue until a later frame.
    if (changedThisFrame[key] || (!press && pressedSinceFrame)) {
        waitingEvent = event;
        return false;
    }
    changedThisFrame[key] = true;
    pressedSinceFrame = pressedSinceFrame || press;
    return true;
}

// Returns false when the window is to close.
bool HGE::State::ProcessEvents()
{
    SDL_Event event;
    while (NextEvent(event)) {
        switch (event.type) {
        case SDL_QUIT: {
            // SDL sends a quit after the last window's close, and for SIGTERM and SIGINT without one.
            hgeCallback answer = !windowClosed && terminateFunc ? terminateFunc : exitFunc;
            // Cleared so that, if the callback declines to quit, a later signal isn't taken for a
            // window close.
            windowClosed = false;
            if (!answer || answer())
                return false;
            break;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                windowClosed = true;
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && active) {
                // Testing and flipping the flag runs each callback once per change, even if SDL
                // repeats a focus event.
                active = false;
                ReleaseAllKeys();
                if (focusLostFunc)
                    focusLostFunc();
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !active) {
                active = true;
                if (focusGainFunc)
                    focusGainFunc();
            }
            break;
        case SDL_KEYDOWN:
            OnKey(event.key.keysym.scancode, true);
            break;
        case SDL_KEYUP:
            OnKey(event.key.keysym.scancode, false);
            break;
        case SDL_TEXTINPUT: {
            platform::CodePageText text = platform::ConvertUtf8ToCodePageNumber(event.text.text, std::strlen(event.text.text),
                platform::GetProgramCodePage());
            if (!text.converted)
                break;
            // One event can carry several characters. The cast keeps bytes above 127 positive
            // where char is signed: 0xE9 gives 233, not -23.
            for (char c : text.text)
                typedChars.push_back(static_cast<unsigned char>(c));
            break;
        }
        case SDL_MOUSEMOTION:
            mouseX = static_cast<float>(event.motion.x);
            mouseY = static_cast<float>(event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
            OnButton(event.button.button, true);
            break;
        case SDL_MOUSEBUTTONUP:
            OnButton(event.button.button, false);
            break;
        case SDL_MOUSEWHEEL:
            // Flipped scrolling is negated back, so the sign means the same on every setup;
            // several events in a frame add up.
            wheel += event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            break;
        default:
            break;
        }
    }
    return true;
}

void HGE::Input_GetMousePos(float* x, float* y) const
{
    if (x)
        *x = m_state->mouseX;
    if (y)
        *y = m_state->mouseY;
}

void HGE::Input_SetMousePos(float x, float y)
{
    State& s = *m_state;
    // Stored at once, so a read before the next motion event already sees the new position.
    s.mouseX = x;
    s.mouseY = y;
    if (!s.window)
        return;
    int windowX = 0;
    int windowY = 0;
    SDL_RenderLogicalToWindow(s.renderer, x, y, &windowX, &windowY);
    SDL_WarpMouseInWindow(s.window, windowX, windowY);
}

int HGE::Input_GetMouseWheel() const
{
    return m_state->wheel;
}

bool HGE::Input_IsMouseOver() const
{
    return m_state->window && SDL_GetMouseFocus() == m_state->window;
}

bool HGE::Input_KeyDown(int key) const
{
    // Key 0 stands for no key, and the upper bound keeps the index inside the array.
    return key > 0 && key < 256 && m_state->pressedThisFrame[key];
}

bool HGE::Input_KeyUp(int key) const
{
    return key > 0 && key < 256 && m_state->releasedThisFrame[key];
}

bool HGE::Input_GetKeyState(int key) const
{
    return key > 0 && key < 256 && m_state->virtualKeysHeld[key];
}

bool HGE::Input_IsAnyKeyHeld() const
{
    // Eight flags a step: a false flag is a zero byte.
    const std::array<bool, 256>& held = m_state->virtualKeysHeld;
    uint64_t any = 0;
    for (size_t i = 0; i < held.size(); i += sizeof(uint64_t)) {
        uint64_t flags = 0;
        // Copying avoids reading the flags through a pointer of another type; 256 flags take 32
        // steps.
        std::memcpy(&flags, held.data() + i, sizeof(flags));
        any |= flags;
    }
    return any != 0;
}

int HGE::Input_GetKey() const
{
    return m_state->lastKey;
}

// Takes the oldest character off the queue, so calling until 0 reads a frame's typing in order.
int HGE::Input_GetChar()
{
    std::deque<int>& typed = m_state->typedChars;
    if (typed.empty())
        return 0;
    int character = typed.front();
    typed.pop_front();
    return character;
}
