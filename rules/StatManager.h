#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"
#include "rules/StatBonus.h"

#include <array>
#include <cstdint>
#include <set>

// The perks a unit or a clan has learnt and the skill points it has distributed.
class StatManager : public Object {
public:
    static constexpr int32_t kOwnerUnit = 0;
    static constexpr int32_t kOwnerClan = 1;

    explicit StatManager(int32_t ownerKind);

    // 12 skill points, a count and that many perk ids; ids without a perk are dropped.
    void Read(BaseFile& stream);
    void Write(BaseFile& stream) const;
    // Perks, skill points and, for a unit, the level table's hp and force sums.
    void ComputeBonus(StatBonus& out, int32_t level) const;

    int32_t ownerKind { kOwnerUnit };
    std::array<int16_t, kSkillCount> skillPoints {};
    std::set<int16_t> perks { 0 };
};
