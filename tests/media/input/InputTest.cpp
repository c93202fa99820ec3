/*
 * Checks the input layer in two parts: the mappings between key names, key codes and virtual keys,
 * and the keyboard, mouse and input manager, mostly on a running engine. The engine tests queue
 * events first and then question the devices inside RunOneFrame, because the events are taken in
 * when a frame runs. A key stays held over later frames until its release is queued, so the steps
 * within a test build on one another. Time is moved by hand, which shows what kinds of input renew
 * the last input time.
 */
#include "core/app/Application.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "platform/HGE.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

namespace {

// The match is exact: lower case, a bare prefix, an empty name and a trailing space all give 0,
// which means no key. KEY_ALT and KEY_RALT are two names for code 58.
TEST(KeyCodes, NamesGiveTheirCodes)
{
    struct Case {
        const char* name;
        int code;
    };
    const Case cases[] = {
        { "KEY_ESCAPE", 1 },
        { "KEY_0", 11 },
        { "KEY_RETURN", 28 },
        { "KEY_LALT", 57 },
        { "KEY_ALT", 58 },
        { "KEY_RALT", 58 },
        { "KEY_SPACE", 59 },
        { "KEY_F10", 70 },
        { "KEY_NUMPADENTER", 108 },
        { "KEY_HOME", 122 },
        { "KEY_MEDIASELECT", 148 },
        { "key_alt", 0 },
        { "KEY_", 0 },
        { "", 0 },
        { "KEY_ESCAPE ", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyCodeFromName(c.name), c.code) << c.name;
}

// The mapping is not one to one. Codes 28 and 108 both give 13, but 13 leads back to 28, so a
// round trip can change the code; likewise 56, 120 and 134 share 93, which leads back to 56. Codes
// without a counterpart, among them -1 and 149, give 0.
TEST(KeyCodes, VirtualKeysBothWays)
{
    struct Case {
        int code;
        int virtualKey;
    };
    const Case toVirtual[] = {
        { 1, 27 },
        { 2, '1' },
        { 11, '0' },
        { 16, 'Q' },
        { 30, 'A' },
        { 50, 'M' },
        { 28, 13 },
        { 108, 13 },
        { 109, 17 },
        { 54, 16 },
        { 58, 18 },
        { 56, 93 },
        { 120, 93 },
        { 134, 93 },
        { 57, 0 },
        { 60, 0 },
        { 124, 0 },
        { 129, 0 },
        { 146, 33 },
        { 147, 34 },
        { 88, 123 },
        { 118, 111 },
        { 133, 92 },
        { 148, 0 },
        { 0, 0 },
        { 149, 0 },
        { -1, 0 },
    };
    for (const Case& c : toVirtual)
        EXPECT_EQ(KeyToVirtualKey(c.code), c.virtualKey) << "code " << c.code;

    // The same struct is read the other way round: the second number is now the input and the
    // first the expected code.
    const Case toCode[] = {
        { 28, 13 },
        { 29, 17 },
        { 42, 16 },
        { 58, 18 },
        { 56, 93 },
        { 146, 33 },
        { 147, 34 },
        { 0, 0 },
        { 0, 226 },
    };
    for (const Case& c : toCode)
        EXPECT_EQ(VirtualKeyToKey(c.virtualKey), c.code) << "virtual key " << c.virtualKey;
}

class Input : public testing::Test {
protected:
    void SetUp() override
    {
        hge = hgeCreate(HGE_VERSION);
        hge->System_SetState(HGE_WINDOWED, true);
        hge->System_SetState(HGE_SCREENWIDTH, 64);
        hge->System_SetState(HGE_SCREENHEIGHT, 48);
        // The devices are fetched after the engine has started. If it fails to start, this fatal
        // assertion keeps the test body from running without them.
        ASSERT_TRUE(hge->System_Initiate()) << hge->System_GetErrorMessage();
        keyboard = InputManager::Instance()->GetKeyboard();
        mouse = InputManager::Instance()->GetMouse();
    }
    // Runs even when SetUp has failed, so the engine from hgeCreate is released either way.
    void TearDown() override { hge->Release(); }

    void AdvanceSystemClock(int64_t ms)
    {
        clock.AdvanceMilliseconds(ms);
        // Has to follow the clock change: executing the application's timer is what brings its
        // GetTime up to the new time.
        Application::Instance()->GetTimer()->Execute();
    }

    ManualClock clock;
    HGE* hge { nullptr };
    IntrusivePtr<Keyboard> keyboard;
    IntrusivePtr<Mouse> mouse;
};

TEST_F(Input, ModifiersAndScanOrder)
{
    RunOneFrame(hge, [&] {
        EXPECT_FALSE(hge->Input_IsAnyKeyHeld());
        // Starts from a non-zero value to show that ScanKeys clears it when no modifier is held.
        int modifier = KEY_RSHIFT;
        EXPECT_EQ(keyboard->ScanKeys(modifier), 0);
        EXPECT_EQ(modifier, 0);
    });
    engine_events::PressButton(1);
    RunOneFrame(hge, [&] {
        EXPECT_TRUE(hge->Input_IsAnyKeyHeld()) << "a mouse button is a held key";
        int modifier = KEY_RSHIFT;
        // The button counts as a held key for the engine, but ScanKeys does not report it.
        EXPECT_EQ(keyboard->ScanKeys(modifier), 0);
        EXPECT_EQ(modifier, 0);
    });
    engine_events::ReleaseButton(1);
    engine_events::PressNamedKey("Right Ctrl");
    RunOneFrame(hge, [&] {
        EXPECT_TRUE(hge->Input_IsAnyKeyHeld());
        // A single Ctrl press reads as down under both Control codes. The left code is reported as
        // the key and the right one as the modifier.
        EXPECT_TRUE(keyboard->IsKeyDown(KEY_LCONTROL));
        EXPECT_TRUE(keyboard->IsKeyDown(KEY_RCONTROL));
        EXPECT_EQ(keyboard->GetModifierKey(), KEY_RCONTROL);
        EXPECT_EQ(keyboard->GetLastKey(), KEY_LCONTROL);
        int modifier = 0;
        EXPECT_EQ(keyboard->ScanKeys(modifier), KEY_LCONTROL);
        EXPECT_EQ(modifier, KEY_RCONTROL);
    });
    engine_events::ReleaseNamedKey("Right Ctrl");
    engine_events::PressNamedKey("Left Shift");
    RunOneFrame(hge, [&] {
        int modifier = 0;
        EXPECT_EQ(keyboard->ScanKeys(modifier), 0) << "Shift alone is never the scanned key";
        // The left Shift was pressed, but the modifier comes back under the right-hand code, as it
        // did for Ctrl.
        EXPECT_EQ(modifier, KEY_RSHIFT);
        EXPECT_EQ(keyboard->GetCurrentKey(), 0);
    });
    engine_events::PressNamedKey("A");
    engine_events::PressNamedKey("Return");
    engine_events::PressNamedKey("PageUp");
    RunOneFrame(hge, [&] {
        int modifier = 0;
        // A was pressed first, yet Return wins: its code is 28 and A's is 30, so the order of
        // pressing does not decide. Shift is still held from the step before.
        EXPECT_EQ(keyboard->ScanKeys(modifier), KEY_RETURN);
        EXPECT_EQ(keyboard->GetCurrentKey(), KEY_RETURN);
        EXPECT_TRUE(keyboard->IsKeyDown(KEY_PGUP));
        EXPECT_FALSE(keyboard->IsKeyDown(KEY_PRIOR));
        EXPECT_FALSE(keyboard->IsKeyDown(KEY_LALT));
        EXPECT_FALSE(keyboard->IsKeyDown(KEY_CAPITAL));
        EXPECT_TRUE(keyboard->IsKeyUp(KEY_ESCAPE));
    });
}

TEST_F(Input, KeyPressesAndMouseMovesAreTheLastInput)
{
    // Moves time away from zero, so that the last input time of 0 checked below means that no
    // input was noted.
    AdvanceSystemClock(100);
    engine_events::TypeText("q");
    engine_events::TypeText("w\xD1\x8F"); // Cyrillic small ya, 0xFF in Windows-1251
    RunOneFrame(hge, [&] {
        EXPECT_EQ(keyboard->GetChar(), 'q');
        EXPECT_EQ(keyboard->GetChar(), 'w') << "quick typing keeps every character";
        // The two UTF-8 bytes come out as one single-byte character. GetChar hands out one
        // character per call and gives 0 when none is left.
        EXPECT_EQ(keyboard->GetChar(), 0xFF);
        EXPECT_EQ(keyboard->GetChar(), 0);
        EXPECT_EQ(keyboard->GetLastKey(), 0);
    });
    EXPECT_EQ(InputManager::Instance()->GetLastInputTime(), 0) << "typed text alone is no key press";

    engine_events::PressKey(engine_events::Key::D);
    RunOneFrame(hge, [&] { EXPECT_EQ(keyboard->GetLastKey(), KEY_D); });
    int64_t pressedAt = Application::Instance()->GetTimer()->GetTime();
    EXPECT_EQ(InputManager::Instance()->GetLastInputTime(), pressedAt);

    engine_events::MoveMouse(20, 10);
    RunOneFrame(hge, [&] {
        // Time moves on after the mouse event was queued, and the expected stamp is the later
        // time: a movement is dated when the mouse is asked, not when it happened.
        AdvanceSystemClock(50);
        EXPECT_EQ(mouse->GetX(), 20);
        EXPECT_EQ(mouse->GetY(), 10);
        EXPECT_EQ(InputManager::Instance()->GetLastInputTime(), pressedAt + 50);
        AdvanceSystemClock(50);
        EXPECT_EQ(mouse->GetX(), 20);
        EXPECT_EQ(mouse->GetY(), 10);
        EXPECT_EQ(InputManager::Instance()->GetLastInputTime(), pressedAt + 50) << "no movement, no input";
    });
}

// The dummy video driver never gives the window the mouse focus, so only the outside case can be driven here.
TEST_F(Input, ButtonsAreUpWhileTheCursorIsOutsideTheWindow)
{
    engine_events::PressButton(1);
    engine_events::PressButton(2);
    engine_events::PressButton(3);
    RunOneFrame(hge, [&] {
        // Makes sure that the press has reached the engine; otherwise the checks for buttons being
        // up would pass for the wrong reason.
        ASSERT_TRUE(hge->Input_GetKeyState(HGEK_LBUTTON));
        EXPECT_FALSE(mouse->IsOverWindow());
        EXPECT_FALSE(mouse->IsLeftDown());
        EXPECT_FALSE(mouse->IsRightDown());
        EXPECT_FALSE(mouse->IsMiddleDown());
    });
}

TEST(InputManagerTest, RunsAsATaskAndKeepsTheFirstDevices)
{
    InputManager* manager = InputManager::Instance();
    IntrusivePtr<Keyboard> first = manager->GetKeyboard();
    // A keyboard is already there, so this one does not replace it, and pointers fetched earlier
    // remain the current device.
    manager->SetKeyboard(MakeCounted<Keyboard>());
    EXPECT_EQ(manager->GetKeyboard(), first);
    // Nothing in this test registers the manager, so asking for its instance must be enough to
    // enter it as a task.
    std::string statistics = Application::Instance()->GetTaskManager()->GetStatistics();
    EXPECT_NE(statistics.find("InputManager"), std::string::npos) << statistics;
}

}
