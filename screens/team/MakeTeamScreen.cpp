#include "screens/team/MakeTeamScreen.h"

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "gui/ScreenManager.h"
#include "gui/TransitionScreen.h"

#include <memory>

MakeTeamScreen::MakeTeamScreen()
{
    name = ScreenNames[kMakeTeamScreen];
}

void SwitchToMakeTeamAction::Execute()
{
    ScreenManager::Instance()->Push(MakeCounted<MakeTeamScreen>(), 0, true);
    GameClient::Instance()->SetPauseIncoming(false);
}

void SwitchToMakeTeamScreen()
{
    GameClient::Instance()->SetPauseIncoming(true);
    auto transition = MakeCounted<TransitionScreen>(true);
    transition->SetAction(std::make_unique<SwitchToMakeTeamAction>());
    ScreenManager::Instance()->Push(transition, 0, true);
}
