#pragma once

#include <string>

// A system message starting with "$" as display text: the language text of the key that follows.
// Any other text is returned as it is.
std::string TranslateSystemMessage(const std::string& text);
