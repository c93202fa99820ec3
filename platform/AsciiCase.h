#pragma once

#include <string>

namespace platform {

// Byte-wise ASCII lower case; other bytes stay. For file names and extensions, whatever the locale.
inline std::string AsciiToLower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}
