#include "screens/commerce/ShopScreen.h"

#include "client/NameTables.h"
#include "gui/ScreenManager.h"

ShopScreen::ShopScreen()
{
    name = ScreenNames[kShopScreen];
}

void SwitchToShopScreen()
{
    ScreenManager::Instance()->Push(MakeCounted<ShopScreen>(), 0, true);
}
