#pragma once

#include "gui/Action.h"

// At the transition's switch point: starts the battle and lets incoming messages flow again.
class SwitchToGameAction : public Action {
public:
    void Execute() override;
};

// Leaves the lobby for the battle screen: an open storage screen keeps its pending changes unsent, lobby activities
// end, incoming messages wait until the battle runs.
void SwitchToGameScreen();
