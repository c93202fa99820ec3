#include "screens/commerce/ShopScreen.h"

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/messages/LobbyRequests.h"
#include "client/messages/RequestSupport.h"
#include "gui/ScreenManager.h"

namespace {

IntrusivePtr<ShopCart> NewCart(const std::array<int64_t, ShopCart::kUnitCount>& unitIds)
{
    return MakeCounted<ShopCart>(unitIds[0], unitIds[1], unitIds[2]);
}

}

ShopScreen::ShopScreen()
{
    name = ScreenNames[kShopScreen];
    std::array<int64_t, ShopCart::kUnitCount> unitIds {};
    const GameClient* client = GameClient::Instance();
    for (size_t slot = 0; slot < unitIds.size(); ++slot)
        unitIds[slot] = client->units[slot] ? client->units[slot]->unitId : 0;
    cart = NewCart(unitIds);
}

bool ShopScreen::SubmitCart(bool withCart)
{
    if (!withCart || !cart)
        return false;
    IntrusivePtr<DataGram> message = NewRequest(kMessageShopCart);
    cart->Write(*message->body);
    if (!SendRequest(message))
        return false;
    cart = NewCart(cart->unitIds);
    return true;
}

void SwitchToShopScreen()
{
    ScreenManager::Instance()->Push(MakeCounted<ShopScreen>(), 0, true);
}
