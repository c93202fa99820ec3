#pragma once

#include "media/input/InputDevice.h"

// The mouse over the game's window: buttons count only while the cursor is over it.
class Mouse : public InputDevice {
public:
    Mouse();

    // The user's primary button, also when the buttons are swapped.
    virtual bool IsLeftDown() const;
    virtual bool IsRightDown() const;
    virtual bool IsMiddleDown() const;

    bool IsOverWindow() const;
    // Window pixels; a change of position counts as the user's input.
    int32_t GetX();
    int32_t GetY();
    int GetWheel() const;

    bool IsSwapped() const { return m_swapped; }
    void SetSwapped(bool swapped) { m_swapped = swapped; }

private:
    bool m_swapped { false };
    int32_t m_lastX { 0 };
    int32_t m_lastY { 0 };
};
