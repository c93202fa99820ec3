#pragma once

#include "core/object/BaseCounted.h"

#include <array>
#include <cstdint>
#include <string>

// The full record of a player.
class Player : public Object {
public:
    static constexpr uint16_t kFlagKeepsMarkup = 0x0080;
    // Moderator, helper or administrator: any of these bits.
    static constexpr uint16_t kFlagsStaff = 0x00C8;
    static constexpr size_t kTimeCount = 8;
    static constexpr size_t kTimeSilenceEnd = 1;

    const std::string& GetNick() const { return m_nick; }
    void SetNick(const std::string& nick) { m_nick = nick; }

    uint16_t level { 0 };
    std::string affiliate;
    std::string referrer;
    uint16_t flags { 0 };
    uint16_t locationId { 0 };
    uint16_t clanId { 0 };
    // Server file times; entry 1 is the end of a chat silence.
    std::array<int64_t, kTimeCount> times {};

private:
    std::string m_nick;
};
