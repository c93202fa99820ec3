#pragma once

#include "rules/StatBonus.h"

#include <cstdint>
#include <string>

// Markup lines of a stat bonus: positive skills, positive stats, negative stats, negative skills.
// Perk features are never listed.
std::string BuildStatBonusText(const StatBonus& bonus, bool coloured, bool withSkills);

// What the perk gives; skill lines only for a perk that unlocks no skill. Empty for an unknown perk.
std::string BuildPerkBonusText(int32_t ownerKind, int16_t id);
