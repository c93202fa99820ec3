#pragma once

#include <string>

namespace platform {

// The program's 8-bit code page by default.
inline constexpr const char* kDefaultCodePage = "WINDOWS-1251";

// UTF-8 text from the system into an 8-bit code page; a character the code page lacks, or a
// malformed sequence, becomes "?".
std::string ConvertUtf8ToCodePage(const std::string& text, const char* codePage = kDefaultCodePage);

}
