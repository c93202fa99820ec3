#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct CodePageText {
    bool converted { false };
    int error { 0 }; // errno when not converted
    std::string text;
};

// UTF-8 to a Windows code page (1251, 1252, 932 ...). A character the code page lacks,
// or a byte that starts no valid UTF-8 sequence, becomes "?".
CodePageText ConvertUtf8ToCodePage(const char* text, size_t length, uint32_t codePage);

}
