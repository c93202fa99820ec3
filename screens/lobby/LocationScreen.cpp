/*
 * Gives the screen its entry from the shared table of screen names.
 */
#include "screens/lobby/LocationScreen.h"

#include "client/NameTables.h"

LocationScreen::LocationScreen()
{
    name = ScreenNames[kLocationScreen];
}
