/*
 * Holds one unit in a battle: its streamed status, derived bonus, equipment and figure. Read
 * computes the bonus from the unit's stats and level, and costs, hit point limits and the weight
 * check then rely on that stored value. Moving and damage update both the status and the figure,
 * while the figure itself is made on demand.
 */
#include "model/world/GameUnit.h"

#include "core/util/file/StreamOperators.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

constexpr int32_t kStatMaxWeight = 0;
constexpr int32_t kStatHp = 2;
constexpr int32_t kStatApCommon = 4;
constexpr int32_t kStatApMove = 5;
constexpr int32_t kFeatureSwitchWeaponAp = 12;
// Base costs, indexed by action kind.
constexpr std::array<uint16_t, 8> kActionCosts = { 1, 1, 1, 1, 2, 2, 1, 0 };

}

GameUnit::GameUnit() = default;

GameUnit::~GameUnit() = default;

bool GameUnit::Read(BaseFile& stream)
{
    uint8_t readTeam = 0;
    stream >> level >> clanId;
    ReadUnitStatusRecord(stream, status);
    stream >> readTeam;
    team = static_cast<int8_t>(readTeam);
    // Leaving here keeps the previous unit and bonus, although level, clan, status and team have
    // been overwritten.
    if (stream.HasOverrun())
        return false;
    unit = MakeCounted<Unit>(0, 0);
    bool complete = unit->Read(stream);
    bonus.Clear();
    // The level must have been read by now. The bonus is computed even if the unit came in
    // incomplete; the result still reports that.
    unit->stats->ComputeBonus(bonus, level);
    return complete;
}

uint16_t GameUnit::GetActionCost(int32_t kind) const
{
    if (kind < 0 || kind >= static_cast<int32_t>(kActionCosts.size()))
        return 0;
    uint16_t cost = kActionCosts[static_cast<size_t>(kind)];
    if (kind == kActionSwitchWeapon)
        cost = static_cast<uint16_t>(cost + bonus.features[kFeatureSwitchWeaponAp]);
    return cost;
}

int8_t GameUnit::GetActionPoints(int32_t which) const
{
    switch (which) {
    case kPointsCommon:
        return status.commonAp;
    case kPointsMove:
        return status.moveAp;
    case kPointsTotal:
        return static_cast<int8_t>(status.moveAp + status.commonAp);
    // Missing points are the full allowance less what is left: with maxima 5 and 4 and 3 + 2
    // points left, 4 are missing.
    case kPointsMissing:
        return static_cast<int8_t>(
            bonus.GetStat(kStatApCommon) + bonus.GetStat(kStatApMove) - (status.moveAp + status.commonAp));
    default:
        return 0;
    }
}

// With moveFirst, a cost of 5 against 3 move and 4 common points leaves 0 and 2. Otherwise move
// points stay untouched. A cost beyond the common points stops at 0.
void GameUnit::SpendActionPoints(uint16_t cost, bool moveFirst)
{
    int32_t left = cost;
    if (moveFirst) {
        int32_t take = std::min<int32_t>(status.moveAp, left);
        status.moveAp = static_cast<int8_t>(status.moveAp - take);
        left -= take;
    }
    status.commonAp = static_cast<int8_t>(status.commonAp < left ? 0 : status.commonAp - left);
}

bool GameUnit::NeedsHealing() const
{
    return status.hp < bonus.GetStat(kStatHp);
}

void GameUnit::AddHitPoints(int16_t delta)
{
    // The sum is formed in 32 bits so that it can't wrap. The upper limit is applied last: 90 + 20
    // with a maximum of 100 gives 100, and INT16_MAX keeps the cast below in range.
    int32_t hp = std::max<int32_t>(status.hp + delta, kLowestHp);
    hp = std::min({ hp, bonus.GetStat(kStatHp), int32_t { INT16_MAX } });
    status.hp = static_cast<int16_t>(hp);
    if (!visual)
        return;
    visual->SetHealthBar(GetHealthFraction());
    if (delta < 0)
        visual->PlayAfterimage(UnitFigure::kAfterimageHit);
}

float GameUnit::GetHealthFraction() const
{
    float maximum = bonus.stats[kStatHp];
    // Written as a negation so that NaN is caught along with zero and negative maxima, before the
    // division.
    if (!(maximum > 0.0f))
        return 0.0f;
    return static_cast<float>(status.hp) / maximum;
}

// The first placement is free. Later, an own unit pays for one step per call, whatever the
// distance, if the cell really changes, the old cell was on the map and the figure doesn't move
// instantly.
void GameUnit::SetPosition(const CellPoint& to, int32_t direction)
{
    CellPoint from = cell;
    cell = to;
    if (!visual)
        CreateVisual();
    else if (relation == kRelationOwn && !(from == to) && from.x >= 0 && !visual->instantMove)
        SpendActionPoints(GetActionCost(kActionStep), true);
    if (visual)
        visual->SetCell(cell, direction);
}

void GameUnit::CreateVisual()
{
    if (visual)
        return;
    visual = UnitFigure::Make(GetLook(), outfit, lookFlag);
    if (!visual)
        return;
    visual->SetCell(cell, -1);
    visual->SetHealthBar(1.0f);
}

UnitFaceSet GameUnit::GetLook() const
{
    UnitFaceSet look;
    if (unit)
        look = unit->face;
    // The defaults go into the local copy, so the unit's own face stays empty.
    if (look.IsEmpty())
        look.FixDefaults(lookFlag != 0);
    return look;
}

IntrusivePtr<UnitFaceManager> GameUnit::CreateLook() const
{
    return MakeCounted<UnitFaceManager>(GetLook(), lookFlag != 0);
}

bool GameUnit::IsOverloaded() const
{
    // A weight exactly at the limit isn't an overload.
    return container && container->GetWeight() > bonus.GetStat(kStatMaxWeight);
}

IntrusivePtr<Stuff> GameUnit::GetArmour() const
{
    if (!container || !unit)
        return nullptr;
    return container->FindById(unit->equipSlots[Unit::kSlotArmor]);
}

// Null means no container or a slot that isn't for weapons. An empty weapon slot, or one with
// another kind of item, gives the fallback weapon.
IntrusivePtr<Stuff> GameUnit::GetWeapon(int32_t slot) const
{
    if (!container || (slot != Unit::kSlotFirstWeapon && slot != Unit::kSlotSecondWeapon))
        return nullptr;
    IntrusivePtr<Stuff> item = unit ? container->FindById(unit->equipSlots[static_cast<size_t>(slot)]) : nullptr;
    if (item && item->GetPrototype() && item->GetPrototype()->GetKind() == StuffProto::kKindWeapon)
        return item;
    // Made anew on each call and not put in the container, so changes to it are lost and its
    // pointer can't be used to recognise it.
    auto bareHands = MakeCounted<StuffWeapon>();
    bareHands->SetPrototype(kFallbackWeaponProto);
    return bareHands;
}
