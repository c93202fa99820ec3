#pragma once

#include <cstddef>
#include <string>

// The first visit's description of a screen: a hint window with the text of the key, pushed on top while the user
// configuration's description flag is off, which it then turns on. False when the flag was already on.
bool ShowDescriptionOnce(size_t flag, const std::string& textKey);
