#pragma once

#include "core/object/BaseCounted.h"
#include "rules/StatBonus.h"

// The full data of one clan.
class ClanData : public Object {
public:
    // What the clan's perks give every member's units.
    StatBonus bonus;
};
