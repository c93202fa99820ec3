/*
 * Applies the server's tournament and blockpost messages to GameClient, then updates the screens
 * that show them. Both handlers parse into a separate object and assign it to the client after the
 * reader has finished successfully, so a refused message returns false without replacing the
 * client's data. A screen that is not open is skipped, except the tournament screen, which a
 * message can ask to open.
 */
#include "handlers/TournamentMessages.h"

#include "battle/control/BattleController.h"
#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "client/MessageReader.h"
#include "gui/ScreenManager.h"
#include "screens/commerce/TournamentScreen.h"
#include "screens/lobby/location/LocationScreen.h"

namespace {

constexpr uint8_t kOpenScreen = 1;

// Zero passes through unconverted, so a time sent as 0 still tests as 0 afterwards.
int64_t ToLocalTimeOrZero(int64_t serverTime)
{
    return serverTime == 0 ? 0 : GameClient::Instance()->ToLocalTime(serverTime);
}

}

bool HandleTournamentInfo(const IntrusivePtr<DataGram>& message)
{
    GameClient* client = GameClient::Instance();
    MessageReader reader(message);
    uint8_t open = 0;
    // Starting from a copy of the known tournament lets fields that Read leaves alone keep their
    // values.
    auto tournament = client->tournament ? MakeCounted<Tournament>(*client->tournament) : MakeCounted<Tournament>();
    TournamentMatchState state;
    reader >> open;
    reader.Record([&](BaseFile& stream) { return tournament->Read(stream); });
    reader.Record([&](BaseFile& stream) { return state.Read(stream); });
    if (!reader.Finish())
        return false;

    tournament->settings.startTime = ToLocalTimeOrZero(tournament->settings.startTime);
    // With state 0 the match state already in the tournament stays.
    if (state.state != 0) {
        state.battleTime = ToLocalTimeOrZero(state.battleTime);
        tournament->matchState = state;
    }
    // Assigning into the existing object, not swapping the pointer, shows the new values to other
    // holders of that pointer too.
    if (client->tournament)
        *client->tournament = *tournament;
    else
        client->tournament = tournament;

    if (!BattleController::Instance()->IsRunning()) {
        if (IntrusivePtr<LocationScreen> location = FindScreen<LocationScreen>(kLocationScreen))
            location->UpdateTournamentPanel();
    }
    if (open != kOpenScreen)
        return true;
    // An open screen is refreshed in place, so a repeated message does not stack a second one.
    if (IntrusivePtr<TournamentScreen> screen = FindScreen<TournamentScreen>(kTournamentScreen))
        screen->Refresh();
    else
        ScreenManager::Instance()->Push(MakeCounted<TournamentScreen>(), 0, true);
    return true;
}

bool HandleBlockpostInfo(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    auto info = MakeCounted<BlockpostInfo>();
    reader.Record([&](BaseFile& stream) { return info->Read(stream); });
    if (!reader.Finish(false))
        return false;

    GameClient::Instance()->blockpostInfo = info;
    if (IntrusivePtr<LocationScreen> location = FindScreen<LocationScreen>(kLocationScreen))
        location->UpdateBlockpostPanel();
    return true;
}
