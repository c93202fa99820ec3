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

    // The first and last lot number of the browse page; both 0 for an empty page.
    static inline int32_t shownFirst = 0;
    static inline int32_t shownLast = 0;

    int32_t tabRefreshes { 0 };
};
