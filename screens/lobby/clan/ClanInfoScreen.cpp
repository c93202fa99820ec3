#include "screens/lobby/ClanInfoScreen.h"

#include "client/NameTables.h"

ClanInfoScreen::ClanInfoScreen()
{
    name = ScreenNames[kClanInfoScreen];
}

void ClanInfoScreen::Fill(const IntrusivePtr<ClanDiplomacyTagBlock>& clanRelations,
    const IntrusivePtr<PlayerTagBlock>& clanMembers, const IntrusivePtr<ClanData>& clanData)
{
    relations = clanRelations;
    members = clanMembers;
    clan = clanData;
}
