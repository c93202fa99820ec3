#include "battle/view/HintScreen.h"

#include "client/NameTables.h"
#include "core/app/Application.h"
#include "gui/ScreenCallbacks.h"

namespace {

constexpr const char* kLayout = "/-gui/hintscreen.xml";

}

HintScreen::HintScreen(const std::string& text)
    : m_text(text)
{
    Application::Instance()->GetGameTimer()->SetRunning(false);
    const bool loaded = Load(kLayout);
    name = ScreenNames[kHintScreen];
    if (!loaded)
        return;
    SetMessageText(text, 1, 0);
    SetHandler("okbutton", GUIComponent::kClick, &CloseOwnerScreen);
}

HintScreen::~HintScreen()
{
    if (!Singleton<Application>::IsDestroyed()) {
        if (IntrusivePtr<Timer> timer = Application::Instance()->GetGameTimer())
            timer->SetRunning(true);
    }
    if (onClosed)
        onClosed();
}

void HintScreen::ShowArrow(const Vector3& position, float angle)
{
    m_arrowShown = true;
    m_arrowPosition = position;
    m_arrowAngle = angle;
}
