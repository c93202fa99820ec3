#include "screens/commerce/ShopScreen.h"

#include "client/NameTables.h"

ShopScreen::ShopScreen()
{
    name = ScreenNames[kShopScreen];
}
