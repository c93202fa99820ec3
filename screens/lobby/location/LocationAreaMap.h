#pragma once

#include <cstdint>

class LocationArea;
class Player;

// The lobby's location page and its area map; the screen's methods for them are in LocationAreaMap.cpp.

// The mouse as the area map reads it, once a frame; it outlives the lobby screens of the run.
struct LocationPointerState {
    // The pointer relative to the screen centre, this frame and the frame before.
    int16_t x { 0 };
    int16_t y { 0 };
    int16_t previousX { 0 };
    int16_t previousY { 0 };
    bool leftDown { false };
    bool leftWasDown { false };
    // The left button went up in this frame.
    bool released { false };
    // A release counts as a click on the map only when no drag came before it.
    bool mapClickArmed { true };

    void Read();
    int16_t GetDeltaX() const { return static_cast<int16_t>(x - previousX); }
    int16_t GetDeltaY() const { return static_cast<int16_t>(y - previousY); }
    bool HasMoved() const { return x != previousX || y != previousY; }
};

// What a click on the area map's cell does.
enum class AreaClick {
    kNothing,
    kEnter,
    // The player's level is outside the area's levels.
    kLevelRefused,
    // The blockpost's battle is more than an hour away.
    kBlockpostClosed,
};

// The own area, no area and an area the player may not enter give nothing; staff enter regardless of level.
AreaClick JudgeAreaClick(const LocationArea* area, const Player& player, int64_t serverTime);
