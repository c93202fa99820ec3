#pragma once

#include "gui/PopupScreen.h"

// Lets the player choose the battle time of the current tournament match; OK closes it.
class TourTimeScreen : public PopupScreen {
public:
    TourTimeScreen();
};
