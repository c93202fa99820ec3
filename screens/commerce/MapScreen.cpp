#include "screens/commerce/MapScreen.h"

#include "client/NameTables.h"

MapScreen::MapScreen()
{
    name = ScreenNames[kMapScreen];
}
