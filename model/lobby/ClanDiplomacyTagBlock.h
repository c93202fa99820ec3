#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"

#include <cstdint>
#include <map>
#include <set>

// The own clan's relation to another clan.
class ClanDiplomacyTag : public Object {
public:
    static constexpr int8_t kRelationNone = -1;
    static constexpr int8_t kRelationWar = 1;
    static constexpr int8_t kRelationAlliance = 2;
    static constexpr int8_t kRelationPeace = 3;
    static constexpr int8_t kRelationTimed = 4;

    ClanDiplomacyTag(uint16_t id = 0, int8_t relationCode = 0, int64_t since = 0)
        : clanId(id)
        , relation(relationCode)
        , time(since)
    {
    }

    // The time is on the wire only for the relations 2 and 4.
    bool Read(BaseFile& stream);

    uint16_t clanId { 0 };
    int8_t relation { 0 };
    int64_t time { 0 };
};

// The relations by clan id, one per clan.
class ClanDiplomacyTagBlock : public Object {
public:
    // Empties the map, then a count and the relations; a later one of a clan replaces the earlier.
    bool Read(BaseFile& stream);
    void Set(const IntrusivePtr<ClanDiplomacyTag>& tag);
    IntrusivePtr<ClanDiplomacyTag> Find(uint16_t clanId) const;
    void Remove(uint16_t clanId) { tags.erase(clanId); }
    void CollectByRelation(int8_t relation, std::set<uint16_t>& clanIds) const;
    void Clear() { tags.clear(); }

    std::map<uint16_t, IntrusivePtr<ClanDiplomacyTag>> tags;
};
