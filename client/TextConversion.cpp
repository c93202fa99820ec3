/*
 * Converts text to lower case, booleans and integers without reporting errors: an unknown word is
 * false, and text that does not start with a number is 0.
 */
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

int16_t StringToShort(const std::string& text)
{
    return static_cast<int16_t>(StringToInt(text));
}

// Parsed as an int first, then cut to 8 bits: "300" becomes 44.
int8_t StringToByte(const std::string& text)
{
    return static_cast<int8_t>(StringToInt(text));
}

int64_t StringToInt64(const std::string& text)
{
    return static_cast<int64_t>(std::strtoll(text.c_str(), nullptr, 10));
}
