#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"
#include "model/lobby/PlayerTag.h"

#include <array>
#include <cstdint>
#include <vector>

// The player rating: the tagged players and five ranked lists naming them.
class PlayerTop : public Object {
public:
    static constexpr size_t kListCount = 5;
    static constexpr size_t kValuedLists = 2;
    static constexpr size_t kAwardPlaces = 10;

    struct Entry {
        int16_t tagIndex { 0 };
        // On the wire only in lists 0 and 1.
        int32_t value { 0 };
    };

    struct Award {
        uint8_t streak { 0 };
        uint8_t award { 0 };
    };

    // False for a short stream.
    bool Read(BaseFile& stream);

    IntrusivePtr<PlayerTagBlock> tags { MakeCounted<PlayerTagBlock>() };
    std::array<std::vector<Entry>, kListCount> lists;
    std::array<Award, kAwardPlaces> awards {};
};
