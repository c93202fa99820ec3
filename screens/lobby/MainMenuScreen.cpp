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

IntrusivePtr<MainMenuScreen> MainMenuScreen::Find()
{
    IntrusivePtr<Screen> screen = ScreenManager::Instance()->FindByName(kMainMenuScreenName);
    return IntrusivePtr<MainMenuScreen>(dynamic_cast<MainMenuScreen*>(screen.Get()));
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
