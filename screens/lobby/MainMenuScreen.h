#pragma once

#include "gui/Screen.h"

// The main menu, shown when a session ends.
class MainMenuScreen : public Screen {
public:
    MainMenuScreen();

    void ProcessInput() override { }
};
