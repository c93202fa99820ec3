#include "screens/commerce/RewardScreen.h"

#include "client/NameTables.h"
#include "gui/PopupLayoutPaths.h"

RewardScreen::RewardScreen(const IntrusivePtr<PrizeNotify>& notice)
    : PopupScreen(kPopupInfo, "")
    , m_notice(notice)
{
    name = ScreenNames[kRewardScreen];
}
