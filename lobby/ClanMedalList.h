#pragma once

#include "core/object/BaseCounted.h"
#include "core/util/file/BaseFile.h"

#include <cstdint>
#include <vector>

// One award of a clan.
class ClanMedal {
public:
    bool Read(BaseFile& stream);
    void Write(BaseFile& stream) const;

    uint32_t medalId { 0 };
    uint16_t protoId { 0 };
    // Negative: not shown.
    int16_t position { -1 };
    int64_t awardTime { 0 };
};

// A clan's awards in their arranged order.
class ClanMedalList : public Object {
public:
    // Empties the list, then a count and the medals; their award times move to the local clock.
    bool Read(BaseFile& stream);
    void Write(BaseFile& stream) const;

    std::vector<ClanMedal> medals;
};
