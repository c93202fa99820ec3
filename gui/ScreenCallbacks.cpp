/*
 * Handlers that reach the owning screen through the component they are given, and do nothing when
 * the component or its screen is null.
 */
#include "gui/ScreenCallbacks.h"

#include "gui/GUIComponent.h"
#include "gui/GUIScreen.h"

void CloseOwnerScreen(const IntrusivePtr<GUIComponent>& component, int32_t, int32_t)
{
    if (GUIScreen* screen = component ? component->GetScreen() : nullptr)
        screen->Close(nullptr);
}

void ClearScreenHint(const IntrusivePtr<GUIComponent>& component, int32_t, int32_t)
{
    GUIScreen* screen = component ? component->GetScreen() : nullptr;
    if (!screen)
        return;
    screen->SetCursor(0);
    screen->SetHintText("", GUIScreen::DefaultHintValue);
}
