#include "rules/StatManager.h"

#include "core/util/file/StreamOperators.h"
#include "rules/GameRules.h"
#include "rules/PrototypeRepository.h"

namespace {

constexpr int32_t kStatMaxStuffWeight = 0;
constexpr int32_t kStatHp = 2;

}

StatManager::StatManager(int32_t kind)
    : ownerKind(kind)
{
}

void StatManager::Read(BaseFile& stream)
{
    perks.clear();
    for (int16_t& points : skillPoints)
        stream >> points;
    uint16_t count = 0;
    stream >> count;
    for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
        uint16_t id = 0;
        stream >> id;
        const auto perkId = static_cast<int16_t>(id);
        if (PrototypeRepository::Instance()->FindPerk(ownerKind, perkId))
            perks.insert(perkId);
    }
}

void StatManager::Write(BaseFile& stream) const
{
    for (int16_t points : skillPoints)
        stream << static_cast<uint16_t>(points);
    stream << static_cast<uint16_t>(perks.size());
    for (int16_t id : perks)
        stream << static_cast<uint16_t>(id);
}

void StatManager::ComputeBonus(StatBonus& out, int32_t level) const
{
    out.Clear();
    for (int16_t id : perks) {
        if (IntrusivePtr<PercProto> perk = PrototypeRepository::Instance()->FindPerk(ownerKind, id))
            out.Add(perk->bonus);
    }
    for (size_t skill = 0; skill < skillPoints.size(); ++skill)
        out.skills[skill] = static_cast<int16_t>(out.skills[skill] + skillPoints[skill]);
    if (ownerKind != kOwnerUnit)
        return;
    LevelEntry sums;
    GameRules::Instance()->SumLevelTable(sums, level, true);
    out.stats[kStatHp] += static_cast<float>(sums.hp);
    out.stats[kStatMaxStuffWeight] += static_cast<float>(sums.force);
}
