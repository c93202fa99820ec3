/*
 * Hands the client over from lobby to battle in two stages. SwitchToGameScreen pauses incoming
 * messages and pushes a transition that carries a SwitchToGameAction, whose Execute later starts
 * the battle and lifts the pause. Nothing else here lifts it, so the transition must run its
 * action.
 */
#include "battle/control/SwitchToGameAction.h"

#include "battle/control/BattleController.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "gui/ScreenManager.h"
#include "gui/TransitionScreen.h"

#include <memory>

void SwitchToGameAction::Execute()
{
    BattleController::Instance()->StartBattle();
    GameClient::Instance()->SetPauseIncoming(false);
}

void SwitchToGameScreen()
{
    BattleController* battle = BattleController::Instance();
    if (battle->onStorageChangesWithheld)
        battle->onStorageChangesWithheld();
    GameClient* client = GameClient::Instance();
    client->AbortActivities(0);
    client->SetPauseIncoming(true);
    ScreenManager* screens = ScreenManager::Instance();
    IntrusivePtr<Screen> top = screens->Top();
    // A different screen on top stays beneath the transition.
    if (top && top->name == ScreenNames[kPreGameScreen])
        top->Close();
    auto transition = MakeCounted<TransitionScreen>(true);
    transition->SetAction(std::make_unique<SwitchToGameAction>());
    screens->Push(transition, 0, true);
}
