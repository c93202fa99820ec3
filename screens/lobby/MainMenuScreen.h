#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/Action.h"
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

// Pushes a main menu and lets the held server messages through again.
class SwitchScreen : public Action {
public:
    void Execute() override;
};

// Holds the server's messages and fades to a new main menu.
void SwitchToMainMenuScreen();
