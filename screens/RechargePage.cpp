#include "screens/RechargePage.h"

#include "client/GameClient.h"
#include "core/app/ShellOpen.h"
#include "gui/GUIComponent.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "model/lobby/Player.h"

#include <string>

namespace {

// The shop's pages sign the player in with the login and the account hash; the password digest never goes into an
// address.
void OpenShopPage(const std::string& address)
{
    GameClient* client = GameClient::Instance();
    if (client->ownPlayer && (client->ownPlayer->flags & Player::kFlagShopLocked) != 0) {
        auto popup = MakeCounted<PopupScreen>(kPopupInfo, "");
        popup->SetMessageText(Text("Screen.Main.ShopLocked"), 0, 0);
        ScreenManager::Instance()->Push(popup, 0, true);
        return;
    }
    ShellOpen(address);
}

}

void OpenRechargePage(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    OpenShopPage(GameClient::Instance()->shopChargeUrl);
}

void OpenFreeCashPage(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    OpenShopPage(GameClient::Instance()->shopFreeUrl);
}
