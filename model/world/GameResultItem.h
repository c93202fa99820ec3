#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"
#include "model/lobby/PlayerTag.h"

#include <cstdint>

// One participant's row of a battle's result list.
class GameResultItem : public Object {
public:
    // Replaces the player with a tag read in its short form, then the row's three values;
    // false for a short stream (missing values read as 0).
    bool Read(BaseFile& stream);

    IntrusivePtr<PlayerTag> player;
    uint16_t rowValue { 0 };
    uint16_t rawExperience { 0 };
    // One shown symbol per set bit.
    uint16_t marks { 0 };
};
