/*
 * Wires two buttons to close the credits and a double click on a third to log the language
 * folder's path and open it in the system's shell.
 */
#include "screens/lobby/CreditsScreen.h"

#include "client/NameTables.h"
#include "core/app/ShellOpen.h"
#include "core/log/LogLine.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenCallbacks.h"
#include "platform/FileOperations.h"

CreditsScreen::CreditsScreen()
{
    name = ScreenNames[kCreditsScreen];
    if (!Load(kLayoutPath))
        return;
    name = ScreenNames[kCreditsScreen];
    SetHandler("okbutton", GUIComponent::kClick, &CloseOwnerScreen);
    SetHandler("cancelbutton", GUIComponent::kClick, &CloseOwnerScreen);
    SetHandler("lngbutton", GUIComponent::kDoubleClick,
        [](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OpenLanguageFolder(); });
}

// The path is put together at each call, so it follows the working folder of that moment.
std::string CreditsScreen::LanguageFolderPath()
{
    return platform::GetWorkingFolder() + "/" + kLanguageFolder;
}

void CreditsScreen::OpenLanguageFolder()
{
    const std::string path = LanguageFolderPath();
    // Logged before opening, so the path can be found in the log even if no window appears.
    LogLine(LogLevelInfo) << "Language path is: " << path;
    ShellOpen(path);
}
