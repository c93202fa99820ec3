#include "screens/team/TradeScreen.h"

#include "client/NameTables.h"

TradeScreen::TradeScreen()
{
    name = ScreenNames[kTradeScreen];
}
