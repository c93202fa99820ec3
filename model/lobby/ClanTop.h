#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"
#include "model/lobby/ClanTagBlock.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

// One clan's entry of the clan rating.
class ClanRankItem : public Object {
public:
    static constexpr size_t kCategoryCount = ClanTag::kCategoryCount;

    explicit ClanRankItem(uint16_t id = 0) : clanId(id) { }

    bool Read(BaseFile& stream);

    uint16_t clanId { 0 };
    std::array<uint16_t, kCategoryCount> places {};
    std::array<uint32_t, kCategoryCount> points {};
    uint16_t extraValue { 0 };
};

// The clan rating: the clans' entries by id and the award table of the first ten places.
class ClanTop : public Object {
public:
    static constexpr size_t kCategoryCount = ClanTag::kCategoryCount;
    static constexpr size_t kAwardPlaces = 10;

    struct AwardCell {
        int8_t streak { 0 };
        std::vector<uint16_t> awards;
    };

    // Categories 0, 2, 4, 6, 8 and 10 carry awards on the wire.
    static bool IsWireAwardCategory(size_t category) { return category % 2 == 0; }
    static bool IsAwardCategory(size_t category) { return category % 2 == 0 && category < kCategoryCount - 1; }

    bool Read(BaseFile& stream);

    std::map<uint16_t, IntrusivePtr<ClanRankItem>> items;
    std::array<std::array<AwardCell, kAwardPlaces>, kCategoryCount> awards {};
};
