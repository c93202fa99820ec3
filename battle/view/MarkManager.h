#pragma once

#include "core/object/BaseCounted.h"

// The participants' marks on the battle map, one per participant.
class MarkManager : public Object {
public:
    ~MarkManager() override = default;
};
