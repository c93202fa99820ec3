#include "lobby/ClanBattleTagBlock.h"

#include "core/util/file/StreamOperators.h"
#include "lobby/SessionState.h"

bool ClanBattleTag::Read(BaseFile& stream)
{
    stream >> time >> areaId >> clanId >> mods >> points;
    for (IntrusivePtr<PlayerTagBlock>& side : sides) {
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
    for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
        auto tag = MakeCounted<ClanBattleTag>();
        tag->Read(stream);
        tags.push_back(tag);
    }
    return !stream.HasOverrun();
}

void ClanBattleTagBlock::Add(const IntrusivePtr<ClanBattleTag>& tag)
{
    if (tag)
        tags.push_back(tag);
}

IntrusivePtr<ClanBattleTag> ClanBattleTagBlock::FindByKey(uint16_t clanId) const
{
    for (const IntrusivePtr<ClanBattleTag>& tag : tags) {
        if (tag->clanId == clanId)
            return tag;
    }
    return nullptr;
}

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
