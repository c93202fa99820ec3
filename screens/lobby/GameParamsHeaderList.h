#pragma once

#include "core/object/IntrusivePtr.h"
#include "model/world/GameParamsHeader.h"

#include <cstdint>
#include <vector>

// The lobby's game list: games not started first, warned games first among those, then the larger id first.
class GameParamsHeaderList : public Object {
public:
    // Keeps the list's order; a header of a listed game id replaces it.
    void Add(IntrusivePtr<GameParamsHeader> header);
    // Takes out the header of the game id, if listed.
    void Remove(int64_t gameId);
    void Clear() { m_headers.clear(); }
    // The first header of the id in list order; null when none.
    IntrusivePtr<GameParamsHeader> FindGameById(int64_t gameId) const;

    const std::vector<IntrusivePtr<GameParamsHeader>>& GetHeaders() const { return m_headers; }

private:
    std::vector<IntrusivePtr<GameParamsHeader>> m_headers;
};
