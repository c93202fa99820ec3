/*
 * Reads the slot record of a pre-game room and answers questions about its slots and teams. Teams
 * have no list of their own: a layout gives their sizes, and the slots are dealt out in team
 * order, so sizes 3 and 2 mean slots 0 to 2 and 3 to 4. The team checks go through GetSlotState,
 * which reduces the stored bytes to closed, open or taken.
 */
#include "model/world/PreGamePlayerSlots.h"

#include "core/util/file/StreamOperators.h"

#include <set>

void PreGamePlayerSlots::Read(BaseFile& stream)
{
    state.fill(kStateOpen);
    // A slot without a player brings no key, so a record that is read again would otherwise keep
    // the old one.
    identityKey.fill(0);
    for (size_t slot = 0; slot < kSlotCount; ++slot) {
        int8_t byte = 0;
        stream >> byte;
        player[slot] = nullptr;
        state[slot] = byte;
        if (byte != kStatePlayer)
            continue;
        player[slot] = MakeCounted<PlayerTag>();
        player[slot]->Read(stream, false);
        stream >> identityKey[slot];
    }
    // The ready flags follow as a block after all slots, so they cannot be read in the loop above.
    for (size_t slot = 0; slot < kSlotCount; ++slot)
        stream >> ready[slot];
}

bool PreGamePlayerSlots::SharesIdentity(size_t slot) const
{
    // Stricter than GetSlotState: a state of 2 counts as taken there, but brought no key and is
    // not compared here.
    if (slot >= kSlotCount || state[slot] != kStatePlayer)
        return false;
    for (size_t other = 0; other < kSlotCount; ++other) {
        if (other != slot && state[other] == kStatePlayer && identityKey[other] == identityKey[slot])
            return true;
    }
    return false;
}

int32_t PreGamePlayerSlots::GetSlotState(int32_t slot) const
{
    if (!IsValidSlotIndex(slot) || state[static_cast<size_t>(slot)] == kStateClosed)
        return kStateClosed;
    return state[static_cast<size_t>(slot)] != kStateOpen ? kStatePlayer : kStateOpen;
}

bool PreGamePlayerSlots::CanCloseSlot(int32_t slot, const TeamCounters& layout) const
{
    constexpr int32_t kTeamsNeeded = 2;
    int32_t usableTeams = 0;
    for (int32_t team = 1; team <= static_cast<int32_t>(kTeamCounterCount); ++team) {
        int32_t first = 0;
        int32_t last = 0;
        if (!GetTeamSlotRange(team, layout, first, last))
            continue;
        for (int32_t other = first; other <= last; ++other) {
            // The slot to be closed is left out of the count. With sizes 1 and 1, closing slot 0
            // leaves one usable team and is refused; with 2 and 2, both teams keep a slot.
            if (other != slot && GetSlotState(other) != kStateClosed) {
                ++usableTeams;
                break;
            }
        }
    }
    return usableTeams >= kTeamsNeeded;
}

uint8_t PreGamePlayerSlots::CountOccupiedTeams(const TeamCounters& layout) const
{
    std::set<int32_t> teams;
    for (int32_t slot = 0; slot < static_cast<int32_t>(kSlotCount); ++slot) {
        if (GetSlotState(slot) != kStatePlayer)
            continue;
        if (const int8_t team = GetTeamOfSlot(static_cast<int8_t>(slot), layout); team != 0)
            teams.insert(team);
    }
    return static_cast<uint8_t>(teams.size());
}

bool GetTeamSlotRange(int32_t team, const TeamCounters& layout, int32_t& first, int32_t& last)
{
    // Team 0 wraps round to a huge unsigned index, so one comparison rejects numbers that are too
    // low or too high.
    const uint32_t index = static_cast<uint32_t>(team - 1);
    if (index >= kTeamCounterCount || layout[index] == 0)
        return false;
    first = 0;
    for (uint32_t before = 0; before < index; ++before)
        first += layout[before];
    last = first + layout[index] - 1;
    return true;
}

int8_t GetTeamOfSlot(int8_t slot, const TeamCounters& layout)
{
    int8_t end = 0;
    for (size_t team = 0; team < kTeamCounterCount; ++team) {
        end = static_cast<int8_t>(end + static_cast<int8_t>(layout[team]));
        // With sizes 3 and 2, slot 4 passes the end 3 and is caught by the end 5, giving team 2.
        // An empty team does not move the end and is passed over.
        if (end > slot)
            return static_cast<int8_t>(team + 1);
    }
    return 0;
}
