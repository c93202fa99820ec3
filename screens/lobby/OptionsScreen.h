#pragma once

#include "gui/GUIScreen.h"

// The settings dialogue; OK and cancel both save the configuration and close it.
class OptionsScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/optionsscreen.xml";

    OptionsScreen();
};

// The options buttons' callback: pushes a new options screen on top.
void OpenOptionsScreen();
