/*
 * Creates the keyboard and mouse, registers the task that runs Update, and stamps the time
 * whenever a device reports user input.
 */
#include "media/input/InputManager.h"

#include "core/app/Application.h"
#include "platform/HGE.h"

InputManager::InputManager()
{
    SetKeyboard(MakeCounted<Keyboard>());
    SetMouse(MakeCounted<Mouse>());
    // The application and its task manager must exist before the first Instance call, since both
    // are used here unchecked.
    Application::Instance()->GetTaskManager()->AddTask(MakeCounted<InputManagerTask>(), 0);
    m_hge = hgeCreate(HGE_VERSION);
}

InputManager::~InputManager()
{
    if (m_hge)
        m_hge->Release();
}

bool InputManager::Update()
{
    for (auto& [kind, device] : m_devices)
        device->Update();
    return true;
}

void InputManager::SetEnabled(bool enabled)
{
    for (auto& [kind, device] : m_devices)
        device->SetEnabled(enabled);
}

void InputManager::SetKeyboard(const IntrusivePtr<Keyboard>& keyboard)
{
    if (!m_keyboard)
        m_keyboard = keyboard;
}

void InputManager::SetMouse(const IntrusivePtr<Mouse>& mouse)
{
    if (!m_mouse)
        m_mouse = mouse;
}

void InputManager::NoteInput()
{
    m_lastInput = Application::Instance()->GetTimer()->GetTime();
}

InputManagerTask::InputManagerTask()
    : Task("InputManager")
{
}

void InputManagerTask::Execute()
{
    // Looked up on each run, so the task holds no pointer to the manager.
    InputManager::Instance()->Update();
}
