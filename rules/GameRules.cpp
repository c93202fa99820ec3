#include "rules/GameRules.h"

#include <cstdlib>

float ParseFloat(const std::string& text)
{
    return static_cast<float>(std::atof(text.c_str()));
}
