/*
 * Shows messages and yes/no questions through SDL, and writes them with WriteToDebugger when no
 * box can be shown. Both functions ask HasDisplay first and take the same way out if SDL itself
 * reports an error, so the text is not lost.
 */
#include "platform/MessageBox.h"

#include "platform/Debugger.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool HasDisplay()
{
    // The dummy and offscreen drivers have no visible window, where a question could wait for
    // ever.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0))
        return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as missing.
    return (x11 && *x11) || (wayland && *wayland);
}

Uint32 IconFlags(MessageBoxIcon icon)
{
    switch (icon) {
    case MessageBoxIcon::Information:
        return SDL_MESSAGEBOX_INFORMATION;
    case MessageBoxIcon::Warning:
        return SDL_MESSAGEBOX_WARNING;
    case MessageBoxIcon::Error:
        return SDL_MESSAGEBOX_ERROR;
    case MessageBoxIcon::None:
        break;
    }
    return 0;
}

}

void ShowMessageBox(const std::string& title, const std::string& text, MessageBoxIcon icon)
{
    if (HasDisplay() && SDL_ShowSimpleMessageBox(IconFlags(icon), title.c_str(), text.c_str(), nullptr) == 0)
        return;
    WriteToDebugger(title + ": " + text + "\n");
}

bool AskYesNo(const std::string& title, const std::string& text, MessageBoxIcon icon)
{
    if (HasDisplay()) {
        const SDL_MessageBoxButtonData buttons[] = {
            { SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes" },
            { SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No" },
        };
        SDL_MessageBoxData box { IconFlags(icon), nullptr, title.c_str(), text.c_str(), 2, buttons, nullptr };
        int answer = 0;
        // Only the Yes button has id 1, so closing the box without a button counts as No.
        if (SDL_ShowMessageBox(&box, &answer) == 0)
            return answer == 1;
    }
    WriteToDebugger(title + ": " + text + "\n");
    return false;
}

}
