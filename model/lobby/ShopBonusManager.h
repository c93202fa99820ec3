#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"

#include <cstdint>
#include <set>
#include <vector>

// A time-limited shop discount or unlock; the end time is a file time on the local clock.
class ShopBonus : public Object {
public:
    enum EKind : int32_t {
        kDiscountStuff = 0,
        kDiscountOutfit = 1,
        kDiscountFeature = 2,
        kDiscountGamble = 3,
        kUnlockStuff = 4,
        kUnlockOutfit = 5,
        kUnlockFeature = 6,
    };
    static constexpr uint16_t kMaxPercent = 99;

    void Read(BaseFile& stream);

    // Past once the local clock is later than the end time.
    bool IsExpired() const;
    bool IsDiscount() const { return kind >= kDiscountStuff && kind <= kDiscountGamble; }
    // 1 - percent / 100 with the percent capped at 99; 1 for a bonus that is no discount.
    float GetPriceFactor() const;
    // Sets the goods id an unlock names in its section's output, the others to 0; false for no unlock.
    bool GetUnlock(uint16_t& stuff, uint16_t& face, uint16_t& ability) const;

    int32_t kind { -1 };
    int32_t extra { -1 };
    uint16_t value { 0 };
    int64_t endTime { 0 };
};

// The shop's current bonuses, in the order received.
class ShopBonusManager {
public:
    void Clear() { bonuses.clear(); }
    // Replaces the list; false for a cut stream, the bonuses read before it kept.
    bool Read(BaseFile& stream);

    // The valid bonus of the kind with the lowest price factor, the earlier one on a tie; null for none.
    IntrusivePtr<ShopBonus> FindBonus(int32_t kind) const;
    // The goods ids the valid unlocks name, by section; the sets are emptied first.
    void CollectUnlocks(std::set<int64_t>& stuff, std::set<int64_t>& face, std::set<int64_t>& ability) const;

    std::vector<IntrusivePtr<ShopBonus>> bonuses;
};
