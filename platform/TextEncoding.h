#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The program's 8-bit code page (1251 unless the language says otherwise). Texts stay in it inside the
// program; the window title and the keyboard text are converted at the edge (see CodePage.h for the way in).
void SetProgramCodePage(uint32_t codePage);
uint32_t GetProgramCodePage();

// A code-page text as UTF-8; bytes the code page has no character for are dropped.
std::string CodePageToUtf8(const std::string& text);

}
