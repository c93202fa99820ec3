#include "screens/commerce/TournamentScreen.h"

#include "client/NameTables.h"

TournamentScreen::TournamentScreen()
{
    name = ScreenNames[kTournamentScreen];
}
