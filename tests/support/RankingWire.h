#pragma once

#include "support/Bytes.h"
#include "support/LobbyTagWire.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The clan and player tops as the server sends them (messages 119, 122 and 124).
struct ClanFixture {
    uint16_t id;
    std::string name;
    uint8_t flags { 0 };
    // Points in every category unless a category is named below.
    uint32_t points { 100 };
    std::vector<std::pair<size_t, uint32_t>> categoryPoints {};
    uint16_t extra { 0 };
};

struct AwardCellSpec {
    int8_t streak { 0 };
    std::vector<uint16_t> awards {};
};

// Per award category (0, 2, 4, 6, 8, 10), the cells of places 1 to 10.
using AwardTable = std::array<std::array<AwardCellSpec, 10>, 6>;

struct PlayerTopSpec {
    std::vector<TagSpec> tags;
    // Per list, the tag indices in ranking order (an index past the tags is a gap); lists 0 and 1 give each the
    // value 1000 - index.
    std::array<std::vector<int16_t>, 5> lists {};
    std::array<std::pair<uint8_t, uint8_t>, 10> awards {};
    std::array<int16_t, 5> ownPlaces {};
};

// Message 119: every clan, in full.
Bytes ClanTagsWire(const std::vector<ClanFixture>& clans);
// Message 122: the clans ranked in list order in every category, then the award cells.
Bytes ClanTopWire(const std::vector<ClanFixture>& clans, const AwardTable& awards, int64_t time);
// Message 124.
Bytes PlayerTopWire(const PlayerTopSpec& top, int64_t time);
