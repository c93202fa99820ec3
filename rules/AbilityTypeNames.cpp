/*
 * Turns a feature name into its index by scanning the table in order, so "friend" gives 3. The
 * position is the index, so the order must stay fixed.
 */
#include "rules/AbilityTypeNames.h"

const std::array<const char*, kAbilityTypeCount> AbilityTypeNames = { "equipmemo", "extraexp", "storagesize", "friend",
    "ignore", "backskill", "backperk", "dropquitstat", "renameunit", "clancreate", "infolength", "statssee",
    "megaphone", "dropunitstats", "clanpower1", "clanpower2", "clanpower3", "clanpower4", "clanpower5" };

int32_t FindAbilityType(const std::string& name)
{
    for (int32_t i = 0; i < kAbilityTypeCount; ++i) {
        if (name == AbilityTypeNames[i])
            return i;
    }
    return -1;
}
