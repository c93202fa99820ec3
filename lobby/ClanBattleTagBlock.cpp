/*
 * Keeps the list of clan battle entries: read whole from a stream, extended one by one, searched
 * by clan and summed by points. Read replaces the list, while Add appends and holds it to
 * kMaxEntries by dropping from the front, so the order of arrival must be kept.
 */
#include "lobby/ClanBattleTagBlock.h"

#include "core/log/LogLine.h"
#include "core/util/file/StreamOperators.h"
#include "lobby/SessionState.h"

bool ClanBattleTag::Read(BaseFile& stream)
{
    stream >> time >> areaId >> clanId >> mods >> points;
    for (IntrusivePtr<PlayerTagBlock>& side : sides) {
        // Each side gets a new block, so a repeated read does not write into blocks that others
        // may still hold.
        side = MakeCounted<PlayerTagBlock>();
        side->Read(stream);
    }
    return !stream.HasOverrun();
}

int64_t ClanBattleTag::GetLocalTime() const
{
    return SessionState::Instance()->ToLocalTime(time);
}

bool ClanBattleTagBlock::Read(BaseFile& stream)
{
    tags.clear();
    uint16_t count = 0;
    stream >> count;
    // Checking for overrun on each turn keeps a large count in a short message from filling the
    // list with empty entries.
    for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
        auto tag = MakeCounted<ClanBattleTag>();
        tag->Read(stream);
        tags.push_back(tag);
    }
    return !stream.HasOverrun();
}

void ClanBattleTagBlock::Add(const IntrusivePtr<ClanBattleTag>& tag)
{
    if (!tag)
        return;
    // The list has room again once a whole list has replaced it.
    if (tags.size() < kMaxEntries)
        m_overflow.EndBurst();
    tags.push_back(tag);
    if (tags.size() <= kMaxEntries)
        return;
    // Adding to a full list makes it one too long, and removing the front entry brings it back to
    // kMaxEntries.
    tags.erase(tags.begin());
    if (m_overflow.Drop())
        LogLine(LogLevelWarning) << "ClanBattleTagBlock: more than " << kMaxEntries
                                 << " entries; the oldest are dropped";
}

// Gives the first entry in list order when a clan has several, and null when it has none.
IntrusivePtr<ClanBattleTag> ClanBattleTagBlock::FindByKey(uint16_t clanId) const
{
    for (const IntrusivePtr<ClanBattleTag>& tag : tags) {
        if (tag->clanId == clanId)
            return tag;
    }
    return nullptr;
}

// Penalty entries are included here with their points as they stand; SumPenalties adds up those
// alone.
int32_t ClanBattleTagBlock::SumValues() const
{
    int32_t sum = 0;
    for (const IntrusivePtr<ClanBattleTag>& tag : tags)
        sum += tag->points;
    return sum;
}

int32_t ClanBattleTagBlock::SumPenalties() const
{
    int32_t sum = 0;
    for (const IntrusivePtr<ClanBattleTag>& tag : tags) {
        if (tag->IsPenalty())
            sum += tag->points;
    }
    return sum;
}
