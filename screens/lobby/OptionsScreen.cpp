#include "screens/lobby/OptionsScreen.h"

#include "client/NameTables.h"
#include "core/app/Config.h"
#include "gui/ScreenManager.h"

OptionsScreen::OptionsScreen()
{
    name = ScreenNames[kOptionsScreen];
    if (!Load(kLayoutPath))
        return;
    name = ScreenNames[kOptionsScreen];
    for (const char* button : { "okbutton", "cancelbutton" }) {
        SetHandler(button, GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) {
            Config::Instance()->Save();
            Close(nullptr);
        });
    }
}

void OpenOptionsScreen()
{
    ScreenManager::Instance()->Push(MakeCounted<OptionsScreen>(), 0, true);
}
