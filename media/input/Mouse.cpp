/*
 * Reads buttons, position and wheel from the engine, and reports user input when a polled
 * coordinate differs from the last one.
 */
#include "media/input/Mouse.h"

#include "media/input/InputManager.h"
#include "platform/HGE.h"

Mouse::Mouse()
    : InputDevice(kMouse)
{
}

bool Mouse::IsOverWindow() const
{
    return Engine() && Engine()->Input_IsMouseOver();
}

bool Mouse::IsLeftDown() const
{
    // IsOverWindow is false without an engine, so the test also guards the call after it.
    return IsOverWindow() && Engine()->Input_GetKeyState(m_swapped ? HGEK_RBUTTON : HGEK_LBUTTON);
}

bool Mouse::IsRightDown() const
{
    return IsOverWindow() && Engine()->Input_GetKeyState(m_swapped ? HGEK_LBUTTON : HGEK_RBUTTON);
}

bool Mouse::IsMiddleDown() const
{
    return IsOverWindow() && Engine()->Input_GetKeyState(HGEK_MBUTTON);
}

int32_t Mouse::GetX()
{
    float x = 0;
    if (Engine())
        Engine()->Input_GetMousePos(&x, nullptr);
    // Whole pixels are compared, so a move from 10.2 to 10.9 is no change.
    auto value = static_cast<int32_t>(x);
    if (value != m_lastX)
        InputManager::Instance()->NoteInput();
    m_lastX = value;
    return value;
}

int32_t Mouse::GetY()
{
    float y = 0;
    if (Engine())
        Engine()->Input_GetMousePos(nullptr, &y);
    auto value = static_cast<int32_t>(y);
    // Each axis is compared in its own getter: a purely vertical move is noticed only here.
    if (value != m_lastY)
        InputManager::Instance()->NoteInput();
    m_lastY = value;
    return value;
}

int Mouse::GetWheel() const
{
    return Engine() ? Engine()->Input_GetMouseWheel() : 0;
}
