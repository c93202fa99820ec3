/*
 * Looks a clan feature up by exact name and returns its table position, so "b_bleeding" gives 3.
 * The order is the numbering: inserting an entry shifts the indexes of those behind it.
 */
#include "rules/ClanBonusNames.h"

const std::array<const char*, kClanBonusCount> ClanBonusNames = { "b_lockout", "b_reshuffle", "b_intolerance",
    "b_bleeding", "b_enclave", "b_satellite", "b_teleport", "b_concentration", "b_stunrecovery", "b_blindrecovery",
    "b_poisonrecovery", "b_vampirism", "b_retaliation", "b_gainaction", "b_gainmovement", "b_armadillo", "b_marauder",
    "b_nakedtruth", "b_nobility", "b_extramembers" };

int32_t FindClanBonus(const std::string& name)
{
    for (size_t index = 0; index < kClanBonusCount; ++index) {
        if (name == ClanBonusNames[index])
            return static_cast<int32_t>(index);
    }
    return -1;
}
