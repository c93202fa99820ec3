#pragma once

#include "media/input/InputDevice.h"

// The keyboard, by the program's key codes.
class Keyboard : public InputDevice {
public:
    Keyboard();

    virtual bool IsKeyUp(int code) const;
    virtual bool IsKeyDown(int code) const;

    // The key pressed in this frame; a press counts as the user's input.
    int GetLastKey() const;
    // The next character typed in this frame, 0 once all are taken.
    int GetChar();
    // Either Shift gives KEY_RSHIFT, either Ctrl KEY_RCONTROL.
    int GetModifierKey() const;
    // The first held key in a fixed order, never a Shift, Alt, menu or Windows key; 0 for none.
    int ScanKeys(int& modifier);

    int GetCurrentKey() const { return m_currentKey; }

private:
    int32_t m_currentKey { 0 };
};
