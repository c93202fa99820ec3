/*
 * Checks how input events that arrive together are spread over frames, so that a quick press and
 * release are still seen as one frame down and one frame released. Each case queues events, runs
 * as many frames as it has expected strings, and turns what a frame sees into a string: one letter
 * per watched key, then the typed characters. A key that changes twice needs a second frame, and
 * the events behind that change wait with it.
 */
#include "platform/HGE.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine_events::PressNamedKey;
using engine_events::ReleaseNamedKey;

// Windows virtual-key codes. Shift and Alt have one code each for the left and the right key.
constexpr int kShiftKey = 16;
constexpr int kEnterKey = 13;
constexpr int kAltKey = 18;
constexpr int kBackspaceKey = 8;

// What the desktop sends while a key is held down long enough to repeat.
void RepeatNamedKey(const char* name)
{
    SDL_Event event {};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = 1;
    // The scancode alone names the key; the keysym's other fields stay zero from the
    // initialisation above.
    event.key.keysym.scancode = SDL_GetScancodeFromName(name);
    SDL_PushEvent(&event);
}

// One letter for a key in a frame: D pressed in it, H held, U released in it, - up.
char KeyLetter(HGE& hge, int key)
{
    // The held state is asked first, so a key that is down in this frame shows as D or H even if
    // Input_KeyUp would also answer yes.
    if (hge.Input_GetKeyState(key))
        return hge.Input_KeyDown(key) ? 'D' : 'H';
    return hge.Input_KeyUp(key) ? 'U' : '-';
}

TEST(FrameInput, EveryPressQueuedBetweenTwoFramesIsHeldForAFrame)
{
    struct Case {
        const char* name;
        std::function<void()> queue; // the events queued before the first frame
        std::vector<int> keys;
        std::vector<std::string> frames; // per frame: a letter for each key, then what was typed
        float pressX { 0 }; // where the mouse is in the first frame
        std::function<void()> queueSecond {}; // the events queued before the second frame
    };
    const Case cases[] = {
        { "a click", [] { engine_events::PressButton(1); engine_events::ReleaseButton(1); }, { HGEK_LBUTTON },
            { "D", "U", "-" } },
        { "a right click", [] { engine_events::PressButton(3); engine_events::ReleaseButton(3); }, { HGEK_RBUTTON },
            { "D", "U", "-" } },
        { "a middle click", [] { engine_events::PressButton(2); engine_events::ReleaseButton(2); },
            { HGEK_MBUTTON }, { "D", "U", "-" } },
        { "a double click",
            [] {
                // Four changes of the same button take four frames: D, U, D, U.
                for (int click = 0; click < 2; ++click) {
                    engine_events::PressButton(1);
                    engine_events::ReleaseButton(1);
                }
            },
            { HGEK_LBUTTON }, { "D", "U", "D", "U", "-" } },
        { "a click lands where it was pressed",
            [] {
                engine_events::MoveMouse(10, 20);
                engine_events::PressButton(1);
                engine_events::ReleaseButton(1);
                // This move comes after the release, yet the first frame must still report x = 10,
                // where the button went down.
                engine_events::MoveMouse(50, 40);
            },
            { HGEK_LBUTTON }, { "D", "U" }, 10 },
        { "Enter", [] { PressNamedKey("Return"); ReleaseNamedKey("Return"); }, { kEnterKey },
            { "D\r", "U", "-" } },
        { "Alt+Enter",
            [] {
                PressNamedKey("Left Alt");
                PressNamedKey("Return");
                ReleaseNamedKey("Return");
                ReleaseNamedKey("Left Alt");
            },
            { kAltKey, kEnterKey }, { "DD\r", "UU", "--" } },
        { "Alt+Enter, Alt held from the frame before and let go first", [] { PressNamedKey("Left Alt"); },
            { kAltKey, kEnterKey }, { "D-", "HD\r", "UU", "--" }, 0,
            [] {
                // Alt's release is queued before Return's, but the frame that first sees Return
                // down must still see Alt held ("HD\r"), or the combination would be lost. Both
                // releases then share the next frame.
                PressNamedKey("Return");
                ReleaseNamedKey("Left Alt");
                ReleaseNamedKey("Return");
            } },
        { "typing",
            [] {
                // A's release and B's press share a frame because they are different keys, which
                // gives "UDB". The second press of A likewise falls in the frame of B's release,
                // "DUC". Each character stays in the frame of its own key press.
                for (const char* letter : { "A", "B" }) {
                    PressNamedKey(letter);
                    engine_events::TypeText(letter);
                    ReleaseNamedKey(letter);
                }
                PressNamedKey("A");
                engine_events::TypeText("C");
                ReleaseNamedKey("A");
            },
            { 'A', 'B' }, { "D-A", "UDB", "DUC", "U-", "--" } },
        { "keys rolled over",
            [] {
                // Both presses come before either release, so no key changes twice and one frame
                // takes both of them with their text.
                PressNamedKey("A");
                engine_events::TypeText("a");
                PressNamedKey("B");
                engine_events::TypeText("b");
                ReleaseNamedKey("A");
                ReleaseNamedKey("B");
            },
            { 'A', 'B' }, { "DDab", "UU" } },
        { "a held key", [] { PressNamedKey("Left Shift"); }, { kShiftKey }, { "D", "H", "H" } },
        { "either Shift released while the other is held",
            [] {
                PressNamedKey("Left Shift");
                PressNamedKey("Right Shift");
                ReleaseNamedKey("Left Shift");
            },
            { kShiftKey }, { "D", "H" } },
        { "repeats of a held key",
            [] {
                // Repeats do not wait for further frames: one press and two repeats give three
                // backspace characters in the first frame, while the key goes down just once.
                PressNamedKey("Backspace");
                RepeatNamedKey("Backspace");
                RepeatNamedKey("Backspace");
            },
            { kBackspaceKey }, { "D\b\b\b", "H" } },
    };
    for (const Case& c : cases) {
        // A case may end with a key still held, so each one starts with an engine of its own.
        HGE* hge = hgeCreate(HGE_VERSION);
        hge->System_SetState(HGE_WINDOWED, true);
        ASSERT_TRUE(hge->System_Initiate()) << hge->System_GetErrorMessage();
        c.queue();
        std::vector<std::string> frames;
        // No case expects -1, so a position that was not filled in cannot pass for a real one.
        float firstX = -1;
        for (size_t frame = 0; frame < c.frames.size(); ++frame) {
            if (frame == 1 && c.queueSecond)
                c.queueSecond();
            RunOneFrame(hge, [&] {
                std::string seen;
                for (int key : c.keys)
                    seen += KeyLetter(*hge, key);
                // Each call takes one character off the frame's queue, and 0 means that it is
                // empty.
                for (int typed = hge->Input_GetChar(); typed != 0; typed = hge->Input_GetChar())
                    seen += static_cast<char>(typed);
                frames.push_back(seen);
                if (frame == 0)
                    hge->Input_GetMousePos(&firstX, nullptr);
            });
        }
        EXPECT_EQ(frames, c.frames) << c.name;
        // Zero stands for "not checked", so a case cannot ask for a press at x = 0.
        if (c.pressX != 0) {
            EXPECT_EQ(firstX, c.pressX) << c.name;
        }
        hge->Release();
    }
}

}
