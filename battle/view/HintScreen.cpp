/*
 * The constructor fills the window from its layout and wires both buttons to the same close
 * handler, so OK and cancel end it alike. The destructor gives back the timer hold, then calls
 * onClosed, then ends the arrow.
 */
#include "battle/view/HintScreen.h"

#include "client/NameTables.h"
#include "core/app/Application.h"
#include "gui/NodeTemplateCache.h"
#include "gui/ScreenCallbacks.h"
#include "media/SceneGraph.h"

HintScreen::HintScreen(const std::string& text)
    : m_text(text)
{
    // Taken before the layout loads, so the early return below still leaves a hold for the
    // destructor to remove.
    Application::Instance()->GetGameTimer()->AddHold();
    const bool loaded = Load(kLayoutPath);
    name = ScreenNames[kHintScreen];
    if (!loaded)
        return;
    SetMessageText(text, kMessageFont, 0);
    SetHandler("okbutton", GUIComponent::kClick, &CloseOwnerScreen);
    SetHandler("cancelbutton", GUIComponent::kClick, &CloseOwnerScreen);
}

HintScreen::~HintScreen()
{
    // At exit the application may be gone, or may have let its clock go, before the stack drops the screen.
    if (!Singleton<Application>::IsDestroyed()) {
        if (IntrusivePtr<Timer> timer = Application::Instance()->GetGameTimer())
            timer->RemoveHold();
    }
    if (onClosed)
        onClosed();
    // ShowArrow registers the arrow with the scene graph apart from the window, so it is ended
    // here explicitly.
    if (m_arrow)
        m_arrow->Kill(true);
}

void HintScreen::MoveTo(const Vector3& position)
{
    if (IntrusivePtr<GUIComponent> form = GetComponent("form"))
        form->SetPositionVec(position);
}

void HintScreen::ShowArrow(const Vector3& position, float angle)
{
    if (m_arrow)
        m_arrow->Kill(true);
    m_arrow = NodeTemplateCache::Instance()->Spawn(kArrowPath, 0);
    if (!m_arrow)
        return;
    m_arrow->SetPositionVec(position, true);
    m_arrow->SetLayer(kArrowLayer, true);
    if (angle != 0.0f)
        m_arrow->SetRotation(angle, true);
    SceneGraph::Instance()->RegisterNode(m_arrow, true, true);
}
