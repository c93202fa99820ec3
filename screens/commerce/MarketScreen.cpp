#include "screens/commerce/MarketScreen.h"

#include "client/NameTables.h"

MarketScreen::MarketScreen()
{
    name = ScreenNames[kMarketScreen];
}
