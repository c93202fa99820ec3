#include "client/TextConversion.h"

#include <cstdlib>

std::string LowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool ToBool(const std::string& text)
{
    const std::string lower = LowerAscii(text);
    return lower == "1" || lower == "on" || lower == "yes" || lower == "true";
}

int32_t StringToInt(const std::string& text)
{
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}
