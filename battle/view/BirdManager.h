#pragma once

#include "core/object/BaseCounted.h"

// The ambient birds over the battle map.
class BirdManager : public Object {
public:
    ~BirdManager() override = default;
};
