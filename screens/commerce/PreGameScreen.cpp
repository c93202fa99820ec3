#include "screens/commerce/PreGameScreen.h"

#include "client/NameTables.h"

PreGameScreen::PreGameScreen()
{
    name = ScreenNames[kPreGameScreen];
}
