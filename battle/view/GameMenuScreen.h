#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIComponent.h"
#include "gui/GUIScreen.h"

// The menu of a battle. Its quit confirmation is also what closing the window during a battle opens.
class GameMenuScreen : public GUIScreen {
public:
    // Closes the clicked component's screen when there is one, lets the game timer run and asks whether to leave
    // the battle.
    static void ShowQuitPopup(const IntrusivePtr<GUIComponent>& clicked);
};

// Leaves the battle: the yes-action of every quit popup.
void ConfirmLeaveBattle(const IntrusivePtr<GUIComponent>& clicked);
