#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"

#include <cstdint>
#include <map>

// A player's abilities: amount by ability type. The player record fills it from the server.
class AbilityStorage : public Object {
public:
    AbilityStorage() = default;

    // Empties the map, then a count and that many (type, amount) pairs; a repeated type keeps the last.
    void Read(BaseFile& stream);
    // An absent type is added only by a gain; a loss never leaves a negative amount.
    void Add(int32_t type, int16_t delta);
    // The stored amount plus the type's fixed base allowance.
    int32_t GetValue(int32_t type) const;

    std::map<int32_t, int16_t> values;
};
