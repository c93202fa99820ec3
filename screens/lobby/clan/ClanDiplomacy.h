#pragma once

#include "model/lobby/ClanDiplomacyTagBlock.h"

#include <cstdint>

// Seven days in 100 ns units: an alliance holds at least this long.
inline constexpr int64_t kAllianceMinimum = 6048000000000LL;

// The order of the relation rows: the greater relation first, then the smaller clan id.
bool DiplomacyRowLess(const ClanDiplomacyTag& a, const ClanDiplomacyTag& b);
