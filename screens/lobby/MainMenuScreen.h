#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/Screen.h"

// The main menu, shown when a session ends.
class MainMenuScreen : public Screen {
public:
    MainMenuScreen();

    void ProcessInput() override { }

    static IntrusivePtr<MainMenuScreen> Find();
    // Texts and buttons from the session.
    void Refresh() { ++refreshes; }

    int32_t refreshes { 0 };
};

// Shows the main menu on top of the screen stack.
void SwitchToMainMenuScreen();
