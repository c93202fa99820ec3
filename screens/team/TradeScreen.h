#pragma once

#include "gui/Screen.h"

// The trade with another player.
class TradeScreen : public Screen {
public:
    TradeScreen();

    void ProcessInput() override { }
};
