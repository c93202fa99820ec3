/*
 * Reads the slot record of a room and compares taken slots by identity key. A slot is one state
 * byte, followed by a player tag and a key only if that byte is 1. The ready flags come after the
 * last slot, so the two loops cannot be merged.
 */
#include "battle/world/PreGamePlayerSlots.h"

#include "core/util/file/StreamOperators.h"

void PreGamePlayerSlots::Read(BaseFile& stream)
{
    state.fill(kStateOpen);
    identityKey.fill(0);
    for (size_t slot = 0; slot < kSlotCount; ++slot) {
        int8_t byte = 0;
        stream >> byte;
        player[slot] = nullptr;
        // Widening keeps the sign: the byte 0xFF becomes -1, kStateClosed.
        state[slot] = byte;
        if (byte != kStatePlayer)
            continue;
        player[slot] = MakeCounted<PlayerTag>();
        player[slot]->Read(stream, false);
        stream >> identityKey[slot];
    }
    for (size_t slot = 0; slot < kSlotCount; ++slot)
        stream >> ready[slot];
}

bool PreGamePlayerSlots::SharesIdentity(size_t slot) const
{
    if (slot >= kSlotCount || state[slot] != kStatePlayer)
        return false;
    for (size_t other = 0; other < kSlotCount; ++other) {
        // The state test is needed because slots without a player have key 0 and would match each
        // other.
        if (other != slot && state[other] == kStatePlayer && identityKey[other] == identityKey[slot])
            return true;
    }
    return false;
}
