#include "screens/team/UnitStorageScreen.h"

#include "client/NameTables.h"

UnitStorageScreen::UnitStorageScreen()
{
    name = ScreenNames[kUnitStorageScreen];
}
