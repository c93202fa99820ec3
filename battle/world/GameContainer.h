#pragma once

#include "core/object/BaseCounted.h"

#include <cstdint>

// A unit's or a player's container of items.
class GameContainer : public Object {
public:
    GameContainer(int64_t owner, int16_t itemCapacity) : ownerId(owner), capacity(itemCapacity) { }

    int64_t ownerId { 0 };
    int16_t capacity { 0 };
};
