/*
 * Reads the own clan's relations to other clans into a map keyed by clan id and answers lookups
 * from it.
 */
#include "model/lobby/ClanDiplomacyTagBlock.h"

#include "core/util/file/StreamOperators.h"

bool ClanDiplomacyTag::Read(BaseFile& stream)
{
    stream >> clanId >> relation;
    // Cleared first so that reading into a used tag cannot keep the time of an earlier relation.
    time = 0;
    if (relation == kRelationAlliance || relation == kRelationTimed)
        stream >> time;
    return !stream.HasOverrun();
}

bool ClanDiplomacyTagBlock::Read(BaseFile& stream)
{
    tags.clear();
    uint16_t count = 0;
    stream >> count;
    for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
        auto tag = MakeCounted<ClanDiplomacyTag>();
        tag->Read(stream);
        Set(tag);
    }
    // A cut stream keeps the entries stored up to that point, so a false result does not mean an
    // unchanged map.
    return !stream.HasOverrun();
}

void ClanDiplomacyTagBlock::Set(const IntrusivePtr<ClanDiplomacyTag>& tag)
{
    if (tag)
        tags[tag->clanId] = tag;
}

IntrusivePtr<ClanDiplomacyTag> ClanDiplomacyTagBlock::Find(uint16_t clanId) const
{
    auto found = tags.find(clanId);
    return found == tags.end() ? nullptr : found->second;
}

void ClanDiplomacyTagBlock::CollectByRelation(int8_t relation, std::set<uint16_t>& clanIds) const
{
    for (const auto& [id, tag] : tags) {
        if (tag->relation == relation)
            clanIds.insert(id);
    }
}
