#pragma once

#include "core/object/BaseCounted.h"

#include <cstdint>

// A player's unit.
class Unit : public Object {
public:
    Unit(int64_t owner, int64_t unit) : ownerId(owner), unitId(unit) { }

    int64_t ownerId { 0 };
    int64_t unitId { 0 };
};
