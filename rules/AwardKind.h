#pragma once

#include <cstddef>
#include <cstdint>

// The personal awards; the index selects both the player's counter and the award setting.
enum AwardKind : int32_t {
    AWARD_DANGEROUS_ONE,
    AWARD_SERIAL_KILLER,
    AWARD_CHAMPION,
    AWARD_SAVIOUR,
    AWARD_LONE_WOLF,
    AWARD_SIDE_BY_SIDE,
    AWARD_SKIRMISHER,
    AWARD_DEVOTED,
    AWARD_SOUL_COURAGEOUS,
    AWARD_MOLOTOV,
    AWARD_SNAKES_VENOM,
    AWARD_FLASHER,
    AWARD_STOMPER,
    AWARD_TREASURE_HUNTER,
    AWARD_PROMOTER,
    AWARD_ETERNAL,
    AWARD_TASTE,
    AWARD_ACHIEVER,
};

inline constexpr size_t kAwardKindCount = AWARD_ACHIEVER + 1;

inline constexpr bool IsAwardKind(int32_t kind)
{
    return kind >= 0 && static_cast<size_t>(kind) < kAwardKindCount;
}
