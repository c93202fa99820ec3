#include "screens/lobby/MainMenuScreen.h"

#include "client/NameTables.h"
#include "gui/ScreenManager.h"

MainMenuScreen::MainMenuScreen()
{
    name = kMainMenuScreenName;
}

IntrusivePtr<MainMenuScreen> MainMenuScreen::Find()
{
    IntrusivePtr<Screen> screen = ScreenManager::Instance()->FindByName(kMainMenuScreenName);
    return IntrusivePtr<MainMenuScreen>(dynamic_cast<MainMenuScreen*>(screen.Get()));
}

void SwitchToMainMenuScreen()
{
    ScreenManager::Instance()->Push(MakeCounted<MainMenuScreen>(), 0, true);
}
