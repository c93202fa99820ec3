#include "battle/view/GameMenuScreen.h"

#include "battle/control/BattleController.h"
#include "client/GameClient.h"
#include "client/messages/BattleRequests.h"
#include "core/app/Application.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"

#include <string>

namespace {

// Living units the own player still has in the battle.
int32_t CountOwnLivingUnits(const BattleController& battle)
{
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    if (!battle.unitManager || !own)
        return 0;
    return battle.unitManager->CountLivingPlayerUnits(own->id);
}

}

void GameMenuScreen::ShowQuitPopup(const IntrusivePtr<GUIComponent>& clicked)
{
    if (clicked && clicked->GetScreen())
        clicked->GetScreen()->Close(nullptr);
    Application::Instance()->GetGameTimer()->SetRunning(true);

    const BattleController& battle = *BattleController::Instance();
    LanguageResources* language = LanguageResources::Instance();
    std::string text = language->GetText("Screen.Game.quitpopup");
    if (CountOwnLivingUnits(battle) != 0 && battle.GetGameParams().header.gametype != 0)
        text += language->GetText("Screen.Game.quitwarning1");

    auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
    popup->SetMessageText(text, 0, 0);
    popup->SetYesCallback([](GUIScreen&) { ConfirmLeaveBattle(nullptr); });
    ScreenManager::Instance()->Push(popup, 0, true);
}

void ConfirmLeaveBattle(const IntrusivePtr<GUIComponent>&)
{
    SendLeaveGame(true);
}
