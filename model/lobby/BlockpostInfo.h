#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"
#include "model/lobby/PlayerTag.h"
#include "model/world/LocationArea.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The blockpost of the location the player is in: owner, registered clans and, during a fight, the sides.
class BlockpostInfo : public Object {
public:
    BlockpostInfo() { Clear(); }

    // Everything but the area.
    void Clear();
    // False for a short stream.
    bool Read(BaseFile& stream);
    // 0 or 1 for the first side that registered the nick exactly, -1 for neither.
    int32_t FindSide(const std::string& nick) const;
    bool HasId(uint16_t clanId) const;

    uint16_t areaId { 0 };
    uint16_t ownerClanId { 0 };
    int16_t ownerCount { 0 };
    // Not 0 while a fight for the blockpost is set.
    int64_t battleTime { 0 };
    std::array<uint16_t, 2> sideClanIds {};
    std::array<IntrusivePtr<PlayerTagBlock>, 2> sides;
    std::vector<uint16_t> registeredClans;
    std::array<std::set<std::string>, 2> sideNames;
    IntrusivePtr<LocationArea> area;
};
