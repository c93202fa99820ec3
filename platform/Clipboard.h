#pragma once

#include <string>

namespace platform {

// Texts are in the program's code page; the desktop clipboard holds them as UTF-8 plain text.

// The text on the desktop clipboard; false when the clipboard refuses it (no video subsystem).
bool SetClipboardText(const std::string& text);
// The clipboard's text; "" when it holds none or cannot be read.
std::string GetClipboardText();

// Copies the text and keeps its marked-up form (the text itself when that is empty) in the process.
bool ClipboardSetText(const std::string& text, const std::string& withCodes);
// The clipboard's text; when asked, the kept marked-up form instead while the clipboard still holds its text.
std::string ClipboardGetText(bool preferOwn);

}
