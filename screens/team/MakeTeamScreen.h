#pragma once

#include "gui/Action.h"
#include "gui/GUIScreen.h"

// The screen on which a player without a team builds one.
class MakeTeamScreen : public GUIScreen {
public:
    MakeTeamScreen();
};

// Pushes a team creation screen and lets the held server messages through again.
class SwitchToMakeTeamAction : public Action {
public:
    void Execute() override;
};

// Holds the server's messages and fades to the team creation screen.
void SwitchToMakeTeamScreen();
