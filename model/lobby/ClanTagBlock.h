#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A clan's short record; the rating values are filled by the session, not read.
class ClanTag : public Object {
public:
    static constexpr size_t kCategoryCount = 11;
    // Listed in every ranked list, even without points.
    static constexpr uint8_t kFlagAlwaysListed = 0x01;

    bool Read(BaseFile& stream);
    // "#{clan" id "}".
    std::string GetIconMarkup() const;
    // The icon, a blank and the name shown as typed.
    std::string GetNameMarkup() const;

    uint16_t clanId { 0 };
    uint8_t flags { 0 };
    std::string name;
    std::array<int32_t, kCategoryCount> ratingValues {};
    int32_t extraValue { 0 };
};

// Clans in wire order.
class ClanTagBlock : public Object {
public:
    // Empties the list, then a count and the clans; a count with its top bit set reads none.
    bool Read(BaseFile& stream);
    void Add(const IntrusivePtr<ClanTag>& clan);
    // The first clan of the id; false when there is none.
    bool RemoveClan(uint16_t id);
    // The first clan of the id; null for id 0.
    IntrusivePtr<ClanTag> FindClan(uint16_t id) const;
    // Empty for an unknown clan.
    std::string FormatClanName(uint16_t id, bool withIcon) const;

    std::vector<IntrusivePtr<ClanTag>> clans;
};
