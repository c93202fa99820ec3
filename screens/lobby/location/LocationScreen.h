#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/Action.h"
#include "gui/Screen.h"
#include "screens/lobby/GameParamsHeaderList.h"

#include <cstdint>
#include <vector>

// The lobby's location screen; its panels are refreshed by the session. It lets the server's
// messages through again on its first frame.
class LocationScreen : public Screen {
public:
    LocationScreen();

    void Execute() override;
    void ProcessInput() override { }

    void UpdateRandomBattlePanel(int32_t = 0) { ++randomBattlePanelUpdates; }
    void UpdateBlockpostPanel() { ++blockpostPanelUpdates; }
    void UpdatePlayerInfo() { ++playerInfoUpdates; }
    void UpdateClanPanel() { ++clanPanelUpdates; }
    void UpdateOnlineCounter() { ++onlineCounterUpdates; }
    void UpdateTournamentPanel() { ++tournamentPanelUpdates; }
    // Rebuilds the shown games from the game list, leaving out ignored creators while the option says so.
    void UpdateGameInfo();

    IntrusivePtr<GameParamsHeaderList> gameList { MakeCounted<GameParamsHeaderList>() };
    // The ids of the games shown, in the list's order.
    std::vector<int64_t> shownGameIds;

    int32_t randomBattlePanelUpdates { 0 };
    int32_t blockpostPanelUpdates { 0 };
    int32_t playerInfoUpdates { 0 };
    int32_t clanPanelUpdates { 0 };
    int32_t onlineCounterUpdates { 0 };
    int32_t tournamentPanelUpdates { 0 };
    int32_t gameInfoUpdates { 0 };

private:
    bool m_started { false };
};

// Pushes a new location screen at a transition's switch point.
class OpenLocationScreen : public Action {
public:
    void Execute() override;
};

// Holds the server's messages, closes the top screen and fades to a new location screen.
void SwitchToLocationScreen();
