#pragma once

#include "gui/Screen.h"

// The pre-game room.
class PreGameScreen : public Screen {
public:
    PreGameScreen();

    void ProcessInput() override { }
};
