#pragma once

#include <array>
#include <cstdint>
#include <string>

// The language texts that ask to confirm a rank (0..7) or the removal (8) of a member.
extern const std::array<const char*, 9> ClanCommandConfirmKeys;

// A clan command as its popup was opened: what it does, to whom and in which clan. The popup's yes sends exactly
// this, whatever the window shows by then.
struct ClanCommand {
    static constexpr int32_t kRemove = 8;
    static constexpr int32_t kLeadership = 100;
    static constexpr int32_t kSlogan = 101;
    static constexpr int32_t kMessage = 102;

    int32_t action { -1 };
    std::string memberNick;
    uint16_t clanId { 0 };
};
