/*
 * Names the profile screen and replaces its stored data on refresh.
 */
#include "screens/lobby/PlayerInfoScreen.h"

#include "client/NameTables.h"

PlayerInfoScreen::PlayerInfoScreen()
{
    name = ScreenNames[kPlayerInfoScreen];
}

void PlayerInfoScreen::Refresh(const PlayerInfoData& data)
{
    m_data = data;
}
