/*
 * Pushes a screen's description once per flag; the reference writes straight into the user's
 * settings, so the next call returns early.
 */
#include "screens/DescriptionHint.h"

#include "battle/view/HintScreen.h"
#include "client/config/UserConfig.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"

bool ShowDescriptionOnce(size_t flag, const std::string& textKey)
{
    bool& shown = UserConfig::Instance()->settings.descriptionShown.at(flag);
    if (shown)
        return false;
    shown = true;
    ScreenManager::Instance()->Push(MakeCounted<HintScreen>(Text(textKey)), 0, true);
    return true;
}
