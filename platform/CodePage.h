#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The program's 8-bit code page (1251 unless the language says otherwise). Texts stay in it inside
// the program; the command line, the keyboard text and the window title are converted at the edge.
void SetProgramCodePage(uint32_t codePage);
uint32_t GetProgramCodePage();

struct CodePageText {
    bool converted { false };
    int error { 0 }; // errno when not converted
    std::string text;
};

// UTF-8 to a Windows code page given by its number (1251, 1252, 932 ...). A character the code page
// lacks, or a byte that starts no valid UTF-8 sequence, becomes "?". Not converted when the system
// knows no such code page.
CodePageText ConvertUtf8ToCodePageNumber(const char* text, size_t length, uint32_t codePage);

// UTF-8 text from the system into the program's code page; unchanged when that code page is unknown.
std::string ConvertUtf8ToCodePage(const std::string& text);

// A text of the program's code page as UTF-8; bytes the code page has no character for are dropped.
std::string CodePageToUtf8(const std::string& text);

}
