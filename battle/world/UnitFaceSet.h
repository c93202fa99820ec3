#pragma once

#include "core/util/file/BaseFile.h"

#include <array>
#include <cstdint>

// A unit's appearance: base and override face elements with a value per element place.
class UnitFaceSet {
public:
    static constexpr size_t kPlaces = 13;

    // An override of 1350 or 1400 in place 8 is dropped with its value.
    void Read(BaseFile& stream);
    void Write(BaseFile& stream) const;

    std::array<uint16_t, kPlaces> baseIds {};
    std::array<uint16_t, kPlaces> overrideIds {};
    std::array<int64_t, kPlaces> values {};
};
