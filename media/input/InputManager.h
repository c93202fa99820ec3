#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "core/task/Task.h"
#include "media/input/InputDevice.h"
#include "media/input/Keyboard.h"
#include "media/input/Mouse.h"

#include <cstdint>
#include <map>

class HGE;

// One keyboard and one mouse for the whole program, and the time of the user's last input.
class InputManager {
public:
    static InputManager* Instance() { return Singleton<InputManager>::Instance(); }

    virtual ~InputManager();

    virtual bool Update();
    virtual void SetEnabled(bool enabled);

    IntrusivePtr<Keyboard> GetKeyboard() const { return m_keyboard; }
    IntrusivePtr<Mouse> GetMouse() const { return m_mouse; }
    // Kept only when no device is set yet.
    void SetKeyboard(const IntrusivePtr<Keyboard>& keyboard);
    void SetMouse(const IntrusivePtr<Mouse>& mouse);
    // Takes the place of the mouse in use (a stand-in where the desktop gives the window no mouse focus).
    void ReplaceMouse(const IntrusivePtr<Mouse>& mouse) { m_mouse = mouse; }
    void ReplaceKeyboard(const IntrusivePtr<Keyboard>& keyboard) { m_keyboard = keyboard; }

    // System clock milliseconds of the last key press or mouse movement.
    int64_t GetLastInputTime() const { return m_lastInput; }
    void NoteInput();

protected:
    InputManager();

private:
    int64_t m_lastInput { 0 };
    std::map<int32_t, IntrusivePtr<InputDevice>> m_devices;
    IntrusivePtr<Mouse> m_mouse;
    IntrusivePtr<Keyboard> m_keyboard;
    HGE* m_hge { nullptr };
};

class InputManagerTask : public Task {
public:
    InputManagerTask();

    void Execute() override;
};
