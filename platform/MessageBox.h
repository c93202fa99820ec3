#pragma once

#include <string>

namespace platform {

enum class MessageBoxIcon {
    None,
    Information,
    Warning,
    Error,
};

// A modal box with an OK button and no owner window. Without a display (headless runs) the
// title and text go to standard error instead. Texts are UTF-8.
void ShowMessageBox(const std::string& title, const std::string& text, MessageBoxIcon icon);

// The same with Yes and No buttons; true for Yes. Headless, the question goes to standard error
// and the answer is No.
bool AskYesNo(const std::string& title, const std::string& text, MessageBoxIcon icon);

}
