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
    static constexpr size_t kUnitCount = 3;
    // The highest privilege bit also turns on the diagnostic lines of item hints.
    static constexpr uint16_t kFlagDiagnostics = kFlagKeepsMarkup;

    const std::string& GetNick() const { return m_nick; }
    void SetNick(const std::string& nick) { m_nick = nick; }

    // The unit's index among the player's units, -1 for a unit of another player.
    int32_t FindUnitIndex(int64_t unitId) const
    {
        for (size_t i = 0; i < kUnitCount; ++i) {
            if (unitId != 0 && unitIds[i] == unitId)
                return static_cast<int32_t>(i);
        }
        return -1;
    }

    int64_t id { 0 };
    uint16_t level { 0 };
    std::string affiliate;
    std::string referrer;
    uint16_t flags { 0 };
    uint16_t locationId { 0 };
    uint16_t clanId { 0 };
    // Server file times; entry 1 is the end of a chat silence.
    std::array<int64_t, kTimeCount> times {};
    std::array<int64_t, kUnitCount> unitIds {};

private:
    std::string m_nick;
};
