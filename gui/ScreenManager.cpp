/*
 * Keeps the stack of screens, whose last entry is the top, in step with the task manager that runs
 * them. Push adds a screen to both and Remove takes it from both. The searches for input and for a
 * mode walk from the top down, while FindByName starts at the bottom. The scene graph reaches the
 * manager through two installed hooks, for screen counts and for shutdown.
 */
#include "gui/ScreenManager.h"

#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "media/SceneGraph.h"

#include <algorithm>

ScreenManager::ScreenManager()
    : m_gameMouse(MakeCounted<GameMouse>())
{
    Application::Instance()->GetTaskManager()->AddTask(m_gameMouse, 0);
}

ScreenManager::~ScreenManager()
{
    m_screens.clear();
    m_gameMouse.Reset();
}

void ScreenManager::InstallSceneGraphHooks(SceneGraph& graph)
{
    graph.onScreenCountsRequested = [] {
        SceneGraph::ScreenCounts counts;
        // Without a manager the stacked count keeps its default, while the live count comes from a
        // static counter and needs none.
        if (Singleton<ScreenManager>::Exists())
            counts.stacked = static_cast<int>(Instance()->GetScreens().size());
        counts.live = Screen::GetLiveCount();
        return counts;
    };
    graph.onShutdown = [] { Instance()->RemoveAll(); };
}

void ScreenManager::Push(const IntrusivePtr<Screen>& screen, int32_t periodMs, bool onTop)
{
    if (!screen)
        return;
    if (onTop)
        m_screens.push_back(screen);
    else
        m_screens.insert(m_screens.begin(), screen);
    Application::Instance()->GetTaskManager()->AddTask(screen, periodMs);
}

bool ScreenManager::Remove(const IntrusivePtr<Screen>& screen)
{
    if (m_screens.empty())
        return false;
    // Null means the top screen. The local reference also keeps the screen alive while the task
    // manager and the stack let go of it.
    IntrusivePtr<Screen> target = screen ? screen : m_screens.back();
    if (!Application::Instance()->GetTaskManager()->RemoveTask(target))
        LogLine(LogLevelError) << "Failed to remove screen task";
    // The task is removed before this test, so a screen outside the stack still loses its task
    // although the result is false.
    if (!Contains(target.Get()))
        return false;
    std::erase(m_screens, target);
    return true;
}

void ScreenManager::RemoveAll()
{
    // Each pass removes the top screen; the loop ends when Remove finds the stack empty.
    while (Remove(nullptr)) { }
}

IntrusivePtr<Screen> ScreenManager::Top() const
{
    return m_screens.empty() ? nullptr : m_screens.back();
}

bool ScreenManager::IsTop(const Screen* screen) const
{
    return !m_screens.empty() && m_screens.back() == screen;
}

bool ScreenManager::IsTopForInput(const Screen* screen) const
{
    for (auto entry = m_screens.rbegin(); entry != m_screens.rend(); ++entry) {
        if (*entry == screen)
            return true;
        // The walk goes on only through screens that let input pass. If the top one does and the
        // next does not, both count as top and everything below them does not.
        if (!(*entry)->LetsInputThrough())
            return false;
    }
    return false;
}

bool ScreenManager::Contains(const Screen* screen) const
{
    return std::any_of(m_screens.begin(), m_screens.end(), [screen](const IntrusivePtr<Screen>& entry) { return entry == screen; });
}

IntrusivePtr<Screen> ScreenManager::FindByName(const std::string& name) const
{
    for (const IntrusivePtr<Screen>& screen : m_screens) {
        if (screen->name == name)
            return screen;
    }
    return nullptr;
}

IntrusivePtr<Screen> ScreenManager::FindTopmostByMode(int32_t mode) const
{
    for (auto entry = m_screens.rbegin(); entry != m_screens.rend(); ++entry) {
        if ((*entry)->GetInputMode() == mode)
            return *entry;
    }
    return nullptr;
}

int32_t ScreenManager::GetNextLayer() const
{
    // Starting at -1 gives layer 0 for an empty stack; top layers of 3, 7 and 5 give 8. Every
    // screen is checked because the highest layer need not belong to the top one.
    int32_t highest = -1;
    for (const IntrusivePtr<Screen>& screen : m_screens)
        highest = std::max(highest, screen->GetTopLayer());
    return highest + 1;
}
