#pragma once

#include "gui/Screen.h"

#include <cstdint>

// The global map with its locations and games.
class MapScreen : public Screen {
public:
    MapScreen();

    void ProcessInput() override { }
    // Refills the location and game rows.
    void Fill() { ++fills; }

    int32_t fills { 0 };
};
