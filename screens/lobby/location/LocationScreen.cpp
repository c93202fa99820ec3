#include "screens/lobby/location/LocationScreen.h"

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "gui/ScreenManager.h"
#include "gui/TransitionScreen.h"

#include <memory>

LocationScreen::LocationScreen()
{
    name = ScreenNames[kLocationScreen];
}

void LocationScreen::Execute()
{
    if (!m_started) {
        m_started = true;
        GameClient::Instance()->SetPauseIncoming(false);
    }
    Screen::Execute();
}

void OpenLocationScreen::Execute()
{
    ScreenManager::Instance()->Push(MakeCounted<LocationScreen>(), 0, true);
}

void SwitchToLocationScreen()
{
    GameClient::Instance()->SetPauseIncoming(true);
    auto transition = MakeCounted<TransitionScreen>(true);
    transition->SetAction(std::make_unique<OpenLocationScreen>());
    ScreenManager::Instance()->Push(transition, 0, true);
}
