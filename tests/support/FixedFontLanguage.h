#pragma once

#include <string>

// Writes the working folder's English language of the texts (the elements inside its hierarchy) whose first font
// has glyphs 8 pixels wide for the printable ASCII characters.
void WriteFixedFontLanguage(const std::string& texts);
