#pragma once

#include "core/util/file/BaseFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The three addresses a player last came from, shown to moderators.
class PlayerAddressLog {
public:
    static constexpr size_t kCount = 3;

    struct Entry {
        // IPv4 in network byte order.
        uint32_t ip { 0 };
        int64_t time { 0 };
    };

    // Three (address, time) pairs.
    void Read(BaseFile& stream);
    // 0 outside the three entries.
    uint32_t GetAddress(int32_t index) const;
    // The address in dotted form, its first byte on the wire first.
    std::string GetDottedAddress(int32_t index) const;

    std::array<Entry, kCount> entries {};
};
