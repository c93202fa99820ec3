#pragma once

#include "gui/Screen.h"

#include <cstdint>

// The tournament bracket.
class TournamentScreen : public Screen {
public:
    TournamentScreen();

    void ProcessInput() override { }
    // From the session's tournament.
    void Refresh() { ++refreshes; }

    int32_t refreshes { 0 };
};
