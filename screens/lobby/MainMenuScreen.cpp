#include "screens/lobby/MainMenuScreen.h"

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "gui/ScreenManager.h"
#include "gui/TransitionScreen.h"

#include <memory>

MainMenuScreen::MainMenuScreen()
{
    name = kMainMenuScreenName;
}

void SwitchScreen::Execute()
{
    ScreenManager::Instance()->Push(MakeCounted<MainMenuScreen>(), 0, true);
    GameClient::Instance()->SetPauseIncoming(false);
}

void SwitchToMainMenuScreen()
{
    GameClient::Instance()->SetPauseIncoming(true);
    auto transition = MakeCounted<TransitionScreen>(true);
    transition->SetAction(std::make_unique<SwitchScreen>());
    ScreenManager::Instance()->Push(transition, 0, true);
}
