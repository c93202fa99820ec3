#pragma once

#include <string>

namespace platform {

// Texts stay in one 8-bit code page inside the program; the edges (keyboard text, clipboard, window title,
// message boxes) convert with these. Characters the other side has no code for are dropped.
void SetCodePage(const std::string& iconvName);
const std::string& GetCodePage();
std::string CodePageToUtf8(const std::string& text);
std::string Utf8ToCodePage(const std::string& text);

}
