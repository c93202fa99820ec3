#pragma once

#include <array>
#include <cstdint>

// An item's three modification ids; 0 is an empty place.
class ModificationSet {
public:
    static constexpr size_t kSize = 3;

    bool Equals(const ModificationSet& other) const { return ids == other.ids; }
    void CopyFrom(const ModificationSet& other) { ids = other.ids; }
    bool Has(uint8_t id) const { return id != 0 && (ids[0] == id || ids[1] == id || ids[2] == id); }

    std::array<uint8_t, kSize> ids {};
};
