#include "client/TextConversion.h"

#include "gui/TextMarkup.h"

#include <cstdlib>

bool ToBool(const std::string& text)
{
    std::string lower = ToLower(text);
    return lower == "1" || lower == "on" || lower == "yes" || lower == "true";
}

int32_t StringToInt(const std::string& text)
{
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}
