#pragma once

#include <cstddef>
#include <string>

// The one-time hint of a screen: while the nick's description flag is clear, a hint window with the text of the key
// goes on top and the flag is set. False when the hint was shown before.
bool ShowDescriptionOnce(size_t flag, const std::string& textKey);
