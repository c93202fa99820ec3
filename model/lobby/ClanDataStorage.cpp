/*
 * Reads the clan records of a battle and finds them by id with a linear search.
 */
#include "model/lobby/ClanDataStorage.h"

#include "core/util/file/StreamOperators.h"

#include <algorithm>

bool ClanDataStorage::Read(BaseFile& stream)
{
    uint16_t count = 0;
    stream >> count;
    std::vector<IntrusivePtr<ClanData>> clans;
    for (uint16_t i = 0; i < count && !stream.HasOverrun(); ++i) {
        auto clan = MakeCounted<ClanData>();
        if (!clan->Read(stream))
            return false;
        clans.push_back(clan);
    }
    if (stream.HasOverrun())
        return false;
    // The records gather in a local list and replace the old one only here, so a failed read
    // leaves the earlier clans in place.
    m_clans = std::move(clans);
    return true;
}

IntrusivePtr<ClanData> ClanDataStorage::FindClan(uint16_t clanId) const
{
    if (clanId == 0)
        return nullptr;
    auto found = std::ranges::find_if(m_clans, [clanId](const auto& clan) { return clan->GetId() == clanId; });
    return found == m_clans.end() ? nullptr : *found;
}
