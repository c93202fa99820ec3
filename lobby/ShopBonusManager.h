#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"

#include <cstdint>
#include <vector>

// A time-limited shop discount or unlock; the end time is a file time.
class ShopBonus : public Object {
public:
    void Read(BaseFile& stream);

    int32_t kind { -1 };
    int32_t extra { -1 };
    uint16_t value { 0 };
    int64_t endTime { 0 };
};

// The shop's current bonuses, in the order received.
class ShopBonusManager {
public:
    void Clear() { bonuses.clear(); }
    // Replaces the list; false for a cut stream, the bonuses read before it kept.
    bool Read(BaseFile& stream);

    std::vector<IntrusivePtr<ShopBonus>> bonuses;
};
