/*
 * Turns a resource path into the path the player sees and raises a popup for a damaged resource.
 * The popup carries the resource path in its name, so a lookup by that name stops a second notice.
 * A flag covers the time in which the popup loads its layout, because a failure there can lead
 * back into this code.
 */
#include "gui/DamagedDataNotice.h"

#include "core/log/LogLine.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"

#include <algorithm>

namespace {

constexpr const char* kTextKey = "msg.data_damaged";
// For a language file that lacks the text or could not be read.
constexpr const char* kFallbackText = "The game's data is damaged: %s cannot be read. Please reinstall the game.";
constexpr const char* kNoticeNamePrefix = "DamagedDataNotice:";
constexpr const char* kDataFolderName = "data/";

bool s_showing = false;

}

std::string DataFilePath(const std::string& resourcePath)
{
    std::string path = resourcePath;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.rfind(kDataFolderName, 0) == 0)
        return path;
    // "/-gui/a.xml" loses its slash before the folder name goes in front; a path with neither
    // start, or an empty one, comes back with just its slashes turned.
    if (!path.empty() && path.front() == '/')
        return kDataFolderName + path.substr(1);
    return path;
}

void ShowDamagedDataNotice(const std::string& resourcePath)
{
    // The popup's own layout may be the damaged file: it reports itself no further.
    if (s_showing)
        return;
    std::string name = kNoticeNamePrefix + resourcePath;
    ScreenManager* screens = ScreenManager::Instance();
    if (screens->FindByName(name))
        return;
    s_showing = true;
    auto popup = MakeCounted<PopupScreen>(kPopupInfo, "");
    s_showing = false;
    if (!popup->IsLoaded()) {
        LogLine(LogLevelError) << "Cannot tell the player that " << DataFilePath(resourcePath) << " is damaged";
        return;
    }
    std::string text = LanguageResources::Instance()->GetText(kTextKey);
    if (text.empty())
        text = kFallbackText;
    popup->name = name;
    popup->SetMessageText(FormatText(text, { DataFilePath(resourcePath) }), 0, 0);
    screens->Push(popup, 0, true);
}
