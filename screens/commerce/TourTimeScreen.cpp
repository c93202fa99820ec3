#include "screens/commerce/TourTimeScreen.h"

#include "client/NameTables.h"
#include "gui/PopupLayoutPaths.h"

TourTimeScreen::TourTimeScreen()
    : PopupScreen(kPopupInfo, "")
{
    name = ScreenNames[kTourTimeScreen];
}
