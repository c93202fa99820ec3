#include "screens/lobby/MainMenuScreen.h"

#include "client/NameTables.h"

MainMenuScreen::MainMenuScreen()
{
    name = kMainMenuScreenName;
}
