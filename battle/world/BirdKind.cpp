/*
 * Finds a bird's name in a fixed table; the order of the names decides the numbers, so "gull"
 * gives 2.
 */
#include "battle/world/BirdKind.h"

#include <array>

namespace {

constexpr std::array<const char*, 6> kBirdKindNames = { "parrot", "raven", "gull", "eagle", "firefly", "owl" };

}

int32_t BirdKindFromName(const std::string& name)
{
    for (size_t i = 0; i < kBirdKindNames.size(); ++i) {
        if (name == kBirdKindNames[i])
            return static_cast<int32_t>(i);
    }
    return -1;
}
