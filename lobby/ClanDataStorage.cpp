/*
 * Holds the clan records read from a stream and finds them by id. A new read discards the old
 * records first, and after a failed one those read before the failure remain.
 */
#include "lobby/ClanDataStorage.h"

#include "core/util/file/StreamOperators.h"

#include <algorithm>

bool ClanDataStorage::Read(BaseFile& stream)
{
    m_clans.clear();
    uint16_t count = 0;
    stream >> count;
    for (uint16_t i = 0; i < count && !stream.HasOverrun(); ++i) {
        auto clan = MakeCounted<ClanData>();
        if (!clan->Read(stream))
            return false;
        m_clans.push_back(clan);
    }
    return !stream.HasOverrun();
}

IntrusivePtr<ClanData> ClanDataStorage::FindClan(uint16_t clanId) const
{
    // Id 0 means no clan, so it gives null without a search.
    if (clanId == 0)
        return nullptr;
    auto found = std::ranges::find_if(m_clans, [clanId](const auto& clan) { return clan->GetId() == clanId; });
    return found == m_clans.end() ? nullptr : *found;
}
