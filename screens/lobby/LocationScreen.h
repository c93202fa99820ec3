/*
 * Counts how often each lobby panel was asked to refresh: every update method only adds one to its
 * own public counter and draws nothing, and ProcessInput ignores all input.
 */
#pragma once

#include "gui/Screen.h"

#include <cstdint>

// The lobby's location screen; its panels are refreshed by the session.
class LocationScreen : public Screen {
public:
    LocationScreen();

    void ProcessInput() override { }

    void UpdateRandomBattlePanel() { ++randomBattlePanelUpdates; }
    void UpdateBlockpostPanel() { ++blockpostPanelUpdates; }
    void UpdatePlayerInfo() { ++playerInfoUpdates; }
    void UpdateClanPanel() { ++clanPanelUpdates; }

    int32_t randomBattlePanelUpdates { 0 };
    int32_t blockpostPanelUpdates { 0 };
    int32_t playerInfoUpdates { 0 };
    int32_t clanPanelUpdates { 0 };
};
