#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"
#include "lobby/PlayerTag.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The ten player slots of a pre-game room.
class PreGamePlayerSlots {
public:
    static constexpr size_t kSlotCount = 10;
    static constexpr int64_t kStateClosed = -1;
    static constexpr int64_t kStateOpen = 0;
    // Only this state byte brings a player and a key.
    static constexpr int64_t kStatePlayer = 1;

    // Replaces the whole record; a short body leaves open slots, zero keys and nobody ready.
    void Read(BaseFile& stream);
    // Another taken slot carries the same identity key; the keys themselves never leave this record.
    bool SharesIdentity(size_t slot) const;

    std::array<int64_t, kSlotCount> state {};
    std::array<IntrusivePtr<PlayerTag>, kSlotCount> player {};
    std::array<bool, kSlotCount> ready {};
    std::array<uint32_t, kSlotCount> identityKey {};
};
