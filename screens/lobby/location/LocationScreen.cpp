#include "screens/lobby/location/LocationScreen.h"

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "gui/ScreenManager.h"
#include "gui/TransitionScreen.h"

#include <memory>

LocationScreen::LocationScreen()
{
    name = ScreenNames[kLocationScreen];
}

void LocationScreen::Execute()
{
    if (!m_started) {
        m_started = true;
        GameClient::Instance()->SetPauseIncoming(false);
    }
    Screen::Execute();
}

void LocationScreen::UpdateGameInfo()
{
    ++gameInfoUpdates;
    shownGameIds.clear();
    const GameClient* client = GameClient::Instance();
    const bool hideIgnored = UserConfig::Instance()->settings.ignore[UserSettings::kIgnoreGameCreate];
    for (const IntrusivePtr<GameParamsHeader>& game : gameList->GetHeaders()) {
        if (hideIgnored && client->IsInPlayerList(GameClient::kListIgnore, game->creatorNick))
            continue;
        shownGameIds.push_back(game->gameId);
    }
}

void OpenLocationScreen::Execute()
{
    ScreenManager::Instance()->Push(MakeCounted<LocationScreen>(), 0, true);
}

void SwitchToLocationScreen()
{
    GameClient::Instance()->SetPauseIncoming(true);
    auto transition = MakeCounted<TransitionScreen>(true);
    transition->SetAction(std::make_unique<OpenLocationScreen>());
    ScreenManager::Instance()->Push(transition, 0, true);
}
