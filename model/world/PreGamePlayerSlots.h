#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"
#include "model/lobby/PlayerTag.h"
#include "model/world/GameListHelpers.h"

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

    static bool IsValidSlotIndex(int32_t slot) { return static_cast<uint32_t>(slot) < kSlotCount; }

    // Replaces the whole record; a short body leaves open slots, zero keys and nobody ready.
    void Read(BaseFile& stream);
    // -1 for a closed slot or a bad index, 1 for any taken state, 0 for an open slot.
    int32_t GetSlotState(int32_t slot) const;
    // More than one team of the layout keeps an open or taken slot besides this one.
    bool CanCloseSlot(int32_t slot, const TeamCounters& layout) const;
    // The teams of the layout that hold a taken slot.
    uint8_t CountOccupiedTeams(const TeamCounters& layout) const;
    // Another taken slot carries the same identity key; the keys themselves never leave this record.
    bool SharesIdentity(size_t slot) const;

    std::array<int64_t, kSlotCount> state {};
    std::array<IntrusivePtr<PlayerTag>, kSlotCount> player {};
    std::array<bool, kSlotCount> ready {};
    std::array<uint32_t, kSlotCount> identityKey {};
};

// The slots of a team (1 to 10) of the layout; false for a bad team number or an empty team.
bool GetTeamSlotRange(int32_t team, const TeamCounters& layout, int32_t& first, int32_t& last);
// The team (from 1) whose slots hold the slot; 0 when it lies outside every team. The sizes add up in a signed byte,
// as the room's layout does.
int8_t GetTeamOfSlot(int8_t slot, const TeamCounters& layout);
