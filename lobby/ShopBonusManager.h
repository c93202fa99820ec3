#pragma once

#include <cstdint>
#include <vector>

// A shop bonus: its kind, percent and end time.
struct ShopBonus {
    uint8_t kind { 0 };
    uint8_t value { 0 };
    int16_t percent { 0 };
    int64_t endTime { 0 };
};

// The shop's current bonuses.
class ShopBonusManager {
public:
    void Clear() { bonuses.clear(); }

    std::vector<ShopBonus> bonuses;
};
