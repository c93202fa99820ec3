#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The program's 8-bit code page by default.
inline constexpr const char* kDefaultCodePage = "WINDOWS-1251";

// UTF-8 text from the system into an 8-bit code page; a character the code page lacks, or a
// malformed sequence, becomes "?".
std::string ConvertUtf8ToCodePage(const std::string& text, const char* codePage = kDefaultCodePage);

struct CodePageText {
    bool converted { false };
    int error { 0 }; // errno when not converted
    std::string text;
};

// UTF-8 to a Windows code page given by its number (1251, 1252, 932 ...), for the language files.
// A character the code page lacks, or a byte that starts no valid UTF-8 sequence, becomes "?".
// Not converted when the system knows no such code page.
CodePageText ConvertUtf8ToCodePageNumber(const char* text, size_t length, uint32_t codePage);

}
