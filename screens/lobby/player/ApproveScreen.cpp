#include "screens/lobby/player/ApproveScreen.h"

#include "client/NameTables.h"

ApproveScreen::ApproveScreen(const IntrusivePtr<PlayerRequest>& request)
    : m_request(request)
{
    name = ScreenNames[kApproveScreen];
}
