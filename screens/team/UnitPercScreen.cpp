#include "screens/team/UnitPercScreen.h"

#include "client/NameTables.h"

UnitPercScreen::UnitPercScreen()
{
    name = ScreenNames[kUnitPercScreen];
}
