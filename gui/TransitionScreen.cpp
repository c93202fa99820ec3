/*
 * Runs a timed swap of screens under a fade. The constructor notes the top screen and schedules
 * both alpha ramps on the application clock. Execute reads the same clock, swaps the screens once
 * and later removes itself.
 */
#include "gui/TransitionScreen.h"

#include "core/app/Application.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"

namespace {

constexpr const char* kBlackTexture = "/texture/effect/black.png";

}

TransitionScreen::TransitionScreen(bool fade)
    : m_fadeNode(MakeCounted<SceneNode>())
    , m_leaving(ScreenManager::Instance()->Top())
{
    name = "*TransitionScreen";
    IntrusivePtr<Timer> clock = Application::Instance()->GetTimer();
    m_fadeNode->SetTimer(clock, false, false);
    m_start = clock->GetTime();
    if (fade)
        m_fadeNode->SetTextureFile(kBlackTexture);

    SpriteGeometry geometry;
    geometry.Init(1, 1, ScreenWidth, ScreenHeight);
    geometry.SetColor(0);
    m_fadeNode->SetGeometry(geometry);
    m_fadeNode->FadeAlpha(true, m_start, m_start + kDurationMs, 0, 255);
    m_fadeNode->FadeAlpha(true, m_start + kSwitchPointMs, m_start + kDurationMs, 255, 0);
    m_fadeNode->SetLayer(kFadeLayer, false);
    if (SceneGraph* graph = SceneGraph::Current())
        graph->RegisterNode(m_fadeNode, true, true);
}

TransitionScreen::~TransitionScreen()
{
    m_fadeNode->Kill(true);
}

void TransitionScreen::Execute()
{
    Screen::Execute();
    int64_t now = Application::Instance()->GetTimer()->GetTime();
    ScreenManager* screens = ScreenManager::Instance();
    if (now >= m_start + kSwitchPointMs && !m_switched) {
        m_switched = true;
        // Held across the removal, as the manager's reference may be the last one while this
        // method still runs.
        IntrusivePtr<Screen> self(this);
        screens->Remove(self);
        // The screen being left, even when a popup was opened above it during the fade.
        IntrusivePtr<Screen> leaving = std::move(m_leaving);
        if (leaving && screens->Contains(leaving.Get()))
            screens->Remove(leaving);
        if (m_action)
            m_action->Execute();
        // Pushed again after the action, so the fade lies above the screen just opened.
        screens->Push(self, 0, true);
    }
    // A late first frame, say at 1200 ms, passes both time tests and finishes in one call.
    if (now >= m_start + kDurationMs && m_switched)
        screens->Remove(IntrusivePtr<Screen>(this));
}
