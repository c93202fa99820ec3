#pragma once

#include "core/util/file/BaseFile.h"

#include <array>
#include <cstdint>
#include <string>

// An item's three modification ids; 0 is an empty place, 1 to 56 name a modification.
class ModificationSet {
public:
    static constexpr size_t kSize = 3;
    static constexpr uint8_t kLastId = 56;
    // The highest sum of three levels.
    static constexpr int16_t kMaxLevel = 15;

    // The word of the language key "stuff.modification_" + word; empty for 0 and ids past the table.
    static const char* GetWord(uint8_t id);
    // 0 for 0 and ids past the table.
    static int16_t GetLevelOf(uint8_t id);

    void Clear() { ids = {}; }
    bool Equals(const ModificationSet& other) const { return ids == other.ids; }
    void CopyFrom(const ModificationSet& other) { ids = other.ids; }
    bool HasModification(uint8_t id) const { return id != 0 && (ids[0] == id || ids[1] == id || ids[2] == id); }
    // The sum of the three levels.
    int16_t GetLevel() const;
    // The translated words of the set and the suffix, the prefix of an item's name; empty for an empty set.
    std::string GetNameText() const;

    void Read(BaseFile& stream);
    void Write(BaseFile& stream) const;

    std::array<uint8_t, kSize> ids {};
};
