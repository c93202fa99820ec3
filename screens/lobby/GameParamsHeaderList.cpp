/*
 * Keeps game headers unique by id and sorted by inserting each at its place.
 */
#include "screens/lobby/GameParamsHeaderList.h"

#include <algorithm>
#include <tuple>

namespace {

// False sorts before true, so the order is open with warning, open, started with warning, started.
// Within a group, game 12 comes before game 7.
bool ListsBefore(const IntrusivePtr<GameParamsHeader>& a, const IntrusivePtr<GameParamsHeader>& b)
{
    auto key = [](const GameParamsHeader& h) {
        return std::make_tuple((h.flags & GameParamsHeader::kFlagStarted) != 0,
            (h.flags & GameParamsHeader::kFlagWarning) == 0);
    };
    if (key(*a) != key(*b))
        return key(*a) < key(*b);
    return a->gameId > b->gameId;
}

}

void GameParamsHeaderList::Add(IntrusivePtr<GameParamsHeader> header)
{
    if (!header)
        return;
    // Removing first prevents duplicates and lets a header with changed flags move. The binary
    // search below needs the rest sorted.
    Remove(header->gameId);
    m_headers.insert(std::upper_bound(m_headers.begin(), m_headers.end(), header, ListsBefore), header);
}

void GameParamsHeaderList::Remove(int64_t gameId)
{
    std::erase_if(m_headers, [&](const IntrusivePtr<GameParamsHeader>& kept) { return kept->gameId == gameId; });
}

IntrusivePtr<GameParamsHeader> GameParamsHeaderList::FindGameById(int64_t gameId) const
{
    for (const IntrusivePtr<GameParamsHeader>& header : m_headers) {
        if (header->gameId == gameId)
            return header;
    }
    return nullptr;
}
