#pragma once

#include "battle/world/GameResult.h"
#include "battle/world/GameResultItem.h"
#include "gui/Action.h"
#include "gui/Screen.h"

#include <vector>

// The own player's result and every participant's row of the last battle, for the results screen.
inline GameResult LastGameResult;
inline std::vector<IntrusivePtr<GameResultItem>> LastGameResultItems;

// The results of the battle; incoming messages stay paused while it is shown.
class GameFinishScreen : public Screen {
public:
    GameFinishScreen();

    void ProcessInput() override { }

    // The player leaves the results: the screen goes and incoming messages flow again.
    void Close();
};

// At the transition's switch point: ends the battle and shows the results.
class SwitchToResultsAction : public Action {
public:
    void Execute() override;
};

// Closes the battle popups, pauses incoming messages and fades to the results screen.
void SwitchToGameFinishScreen();
