#pragma once

#include "gui/GUIScreen.h"

// The popup after a rise in level: the new level, the gains in hit points, weight, perk and skill points, the areas
// that opened and the perks that became learnable. All its work is done when it is made.
class LevelupScreen : public GUIScreen {
public:
    LevelupScreen();
};
