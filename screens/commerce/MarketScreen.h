#pragma once

#include "gui/Screen.h"

#include <cstdint>

// The market of the players' item lots.
class MarketScreen : public Screen {
public:
    MarketScreen();

    void ProcessInput() override { }

    // The tabs from the session's stores.
    void RefreshTabs() { ++tabRefreshes; }

    int32_t tabRefreshes { 0 };
};
