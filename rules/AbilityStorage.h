#pragma once

#include "core/object/IntrusivePtr.h"

#include <cstdint>
#include <map>

// A player's abilities: amount by ability type. The player record fills it from the server.
class AbilityStorage : public Object {
public:
    AbilityStorage() = default;

    std::map<int32_t, int16_t> values;
};
