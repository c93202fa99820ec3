/*
 * Holds the shop's timed bonuses and works out which discounts and unlocks apply at the moment.
 * Read fills the list; the queries then test the end time anew on each call, so expired entries
 * stay in the list but are passed over.
 */
#include "model/lobby/ShopBonusManager.h"

#include "core/util/FileTime.h"
#include "core/util/file/StreamOperators.h"

#include <algorithm>

namespace {

// GetUnlock sets the sections it does not name to 0, and those zeros must not end up in the sets.
void InsertUnlock(std::set<int64_t>& ids, uint16_t id)
{
    if (id != 0)
        ids.insert(id);
}

}

void ShopBonus::Read(BaseFile& stream)
{
    int8_t kindByte = 0;
    int8_t extraByte = 0;
    stream >> kindByte >> extraByte >> value >> endTime;
    kind = kindByte;
    extra = extraByte;
}

bool ShopBonus::IsExpired() const
{
    return GetFileTimeNow(true) > endTime;
}

float ShopBonus::GetPriceFactor() const
{
    if (!IsDiscount())
        return 1.0f;
    // A value of 25 gives 0.75, and 250 is capped to 99 and gives 0.01, so the factor stays above
    // 0.
    const uint16_t percent = std::min(value, kMaxPercent);
    return static_cast<float>(1.0 - percent / 100.0);
}

bool ShopBonus::GetUnlock(uint16_t& stuff, uint16_t& face, uint16_t& ability) const
{
    stuff = 0;
    face = 0;
    ability = 0;
    switch (kind) {
    case kUnlockStuff:
        stuff = value;
        return true;
    case kUnlockOutfit:
        face = value;
        return true;
    case kUnlockFeature:
        ability = value;
        return true;
    default:
        return false;
    }
}

bool ShopBonusManager::Read(BaseFile& stream)
{
    Clear();
    uint16_t count = 0;
    stream >> count;
    for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
        auto bonus = MakeCounted<ShopBonus>();
        bonus->Read(stream);
        // A bonus cut off in the middle may hold incomplete fields, so it is dropped.
        if (!stream.HasOverrun())
            bonuses.push_back(bonus);
    }
    return !stream.HasOverrun();
}

IntrusivePtr<ShopBonus> ShopBonusManager::FindBonus(int32_t kind) const
{
    IntrusivePtr<ShopBonus> best;
    for (const IntrusivePtr<ShopBonus>& bonus : bonuses) {
        if (bonus->kind != kind || bonus->IsExpired())
            continue;
        // The strict comparison keeps the earlier bonus on a tie. Unlocks have factor 1, so for
        // them the first valid one wins.
        if (!best || bonus->GetPriceFactor() < best->GetPriceFactor())
            best = bonus;
    }
    return best;
}

void ShopBonusManager::CollectUnlocks(std::set<int64_t>& stuff, std::set<int64_t>& face, std::set<int64_t>& ability) const
{
    stuff.clear();
    face.clear();
    ability.clear();
    for (const IntrusivePtr<ShopBonus>& bonus : bonuses) {
        uint16_t stuffId = 0;
        uint16_t faceId = 0;
        uint16_t abilityId = 0;
        if (bonus->IsExpired() || !bonus->GetUnlock(stuffId, faceId, abilityId))
            continue;
        InsertUnlock(stuff, stuffId);
        InsertUnlock(face, faceId);
        InsertUnlock(ability, abilityId);
    }
}
