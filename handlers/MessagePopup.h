#pragma once

#include <functional>
#include <string>

// An information popup with the text on top of the screen stack; the action runs when the player closes it.
void ShowNoticePopup(const std::string& text, std::function<void()> onClose);
// With log the text is also a warning; with relaunch closing the popup restarts the program through its loader.
void ShowMessagePopup(const std::string& text, bool log, bool relaunch);
// The close action of a relaunching popup: restarts the program through its loader, no secrets on its command line.
void RelaunchOnClose();

// The open notice's text, empty when none is open.
const std::string& GetNoticeText();
// Closes the open notice as its button does and runs its action; false when none is open.
bool CloseNoticePopup();
