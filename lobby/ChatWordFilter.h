#pragma once

#include <string>

// True when a word of the text (a run of letters and digits) is on the banned list, after both are
// lower-cased and look-alike letters folded.
bool ContainsBannedWord(const std::string& text);

// Folds look-alike Cyrillic letters and digits (Windows-1251 bytes) into the letters they imitate, in place.
void MapLookAlikeLetters(std::string& text);
