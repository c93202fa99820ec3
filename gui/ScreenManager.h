#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "gui/Screen.h"
#include "media/GameMouse.h"

#include <string>
#include <vector>

class SceneGraph;

// The stack of screens, bottom first; each screen on it is also a task of the application.
class ScreenManager {
public:
    ScreenManager();
    virtual ~ScreenManager();

    static ScreenManager* Instance() { return Singleton<ScreenManager>::Instance(); }
    // Lets the scene graph count the screens for its debug overlay and empty the stack before it shuts down.
    static void InstallSceneGraphHooks(SceneGraph& graph);

    void Push(const IntrusivePtr<Screen>& screen, int32_t periodMs, bool onTop);
    // Null removes the top screen. False on an empty stack or for a screen that is not on it.
    bool Remove(const IntrusivePtr<Screen>& screen);
    void RemoveAll();

    IntrusivePtr<Screen> Top() const;
    bool IsTop(const Screen* screen) const;
    // The top screen, or one with only screens that let the input through above it.
    bool IsTopForInput(const Screen* screen) const;
    bool Contains(const Screen* screen) const;
    // From the bottom up; the first exact match.
    IntrusivePtr<Screen> FindByName(const std::string& name) const;
    // From the top down.
    IntrusivePtr<Screen> FindTopmostByMode(int32_t mode) const;
    // One above the highest layer that a stacked screen draws on; 0 on an empty stack.
    int32_t GetNextLayer() const;

    const std::vector<IntrusivePtr<Screen>>& GetScreens() const { return m_screens; }
    IntrusivePtr<GameMouse> GetGameMouse() const { return m_gameMouse; }

private:
    IntrusivePtr<GameMouse> m_gameMouse;
    std::vector<IntrusivePtr<Screen>> m_screens;
};
