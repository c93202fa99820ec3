#include "screens/team/UnitInventoryScreen.h"

#include "client/BattleSession.h"
#include "client/GameClient.h"
#include "client/NameTables.h"

UnitInventoryScreen::UnitInventoryScreen(int32_t slot)
{
    name = ScreenNames[kUnitInventoryScreen];
    SelectUnit(slot);
}

UnitInventoryScreen::~UnitInventoryScreen()
{
    BattleSession::Current().LockActions(kCloseActionLockMs);
}

bool UnitInventoryScreen::SelectUnit(int32_t slot)
{
    if (slot < 0 || slot >= static_cast<int32_t>(GameClient::kTeamSize))
        return false;
    m_unitIndex = slot;
    ++m_selects;
    return true;
}
