#pragma once

#include "core/log/QueueOverflow.h"
#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"
#include "model/lobby/PlayerTag.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One entry of a clan's fame history: a battle or a fame award with the players of both sides.
class ClanBattleTag : public Object {
public:
    bool Read(BaseFile& stream);
    // The entry's time on the local clock.
    int64_t GetLocalTime() const;
    bool IsPenalty() const { return clanId == 0 && points <= 0; }
    // The fame text of the entry: a penalty, the points form of the history list or the battle result form.
    std::string FormatHint(bool pointsForm) const;

    // Server file time.
    int64_t time { 0 };
    uint16_t areaId { 2 };
    uint16_t clanId { 0 };
    int16_t points { 0 };
    uint8_t mods { 0 };
    std::array<IntrusivePtr<PlayerTagBlock>, 2> sides { MakeCounted<PlayerTagBlock>(), MakeCounted<PlayerTagBlock>() };
};

// The own clan's fame history in the order received.
class ClanBattleTagBlock : public Object {
public:
    // As many as a whole list can state, so that entries added one by one never hold more.
    static constexpr size_t kMaxEntries = 0xFFFF;

    // Empties the list, then a count and the entries.
    bool Read(BaseFile& stream);
    // Past the limit the oldest entry goes.
    void Add(const IntrusivePtr<ClanBattleTag>& tag);
    IntrusivePtr<ClanBattleTag> FindByKey(uint16_t clanId) const;
    int32_t SumValues() const;
    int32_t SumPenalties() const;
    void Clear() { tags.clear(); }

    std::vector<IntrusivePtr<ClanBattleTag>> tags;

private:
    QueueOverflow m_overflow;
};
