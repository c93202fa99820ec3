/*
 * Rounds by adding a half and taking the floor, for negative values too.
 */
#include "screens/lobby/common/Round.h"

#include <cmath>

float Round(float x)
{
    float shifted = x + 0.5f;
    return std::floor(shifted);
}
