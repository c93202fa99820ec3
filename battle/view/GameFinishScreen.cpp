#include "battle/view/GameFinishScreen.h"

#include "battle/control/BattleController.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "gui/ScreenManager.h"
#include "gui/TransitionScreen.h"

#include <memory>

GameFinishScreen::GameFinishScreen()
{
    name = ScreenNames[kGameFinishScreen];
    GameClient::Instance()->SetPauseIncoming(true);
}

void GameFinishScreen::Close()
{
    IntrusivePtr<Screen> self(this);
    ScreenManager::Instance()->Remove(self);
    GameClient::Instance()->SetPauseIncoming(false);
}

void SwitchToResultsAction::Execute()
{
    BattleController::Instance()->EndBattle();
    ScreenManager::Instance()->Push(MakeCounted<GameFinishScreen>(), 0, true);
}

void SwitchToGameFinishScreen()
{
    BattleController::Instance()->ClosePopups();
    GameClient::Instance()->SetPauseIncoming(true);
    auto transition = MakeCounted<TransitionScreen>(true);
    transition->SetAction(std::make_unique<SwitchToResultsAction>());
    ScreenManager::Instance()->Push(transition, 0, true);
}
