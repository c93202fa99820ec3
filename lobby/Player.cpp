/*
 * Reads a player's full record and applies the rules for changing it. The order of reads is the
 * stream's layout and has to stay as it is. The setters raise the changed mark, while Read leaves
 * it alone.
 */
#include "lobby/Player.h"

#include "core/util/file/StreamOperators.h"

void Player::Read(BaseFile& stream)
{
    stream >> id;
    // A fresh storage keeps abilities of an earlier read out of this one.
    abilities = MakeCounted<AbilityStorage>();
    abilities->Read(stream);
    for (int64_t& unitId : unitIds)
        stream >> unitId;
    int16_t readLevel = 0;
    stream >> flags >> locationId >> clanId >> clanRank >> m_nick >> readLevel >> infoMessage >> affiliate >> referrer;
    level = static_cast<uint16_t>(readLevel);
    for (int64_t& time : times)
        stream >> time;
    for (uint16_t& value : shortValues)
        stream >> value;
    for (int32_t& counter : counters)
        stream >> counter;
    awards.Read(stream);
    for (Address& address : addresses)
        stream >> address.ip >> address.time;
    bool hasExtra = false;
    stream >> hasExtra;
    // Without the extra part, extraValue keeps what it held before.
    if (hasExtra)
        stream >> extraValue;
}

int64_t Player::GetCoins(int32_t kind) const
{
    if (kind == 1)
        return counters[kCounterCoins1];
    if (kind == 2)
        return counters[kCounterCoins2];
    // Kinds other than 1 and 2 mean both together; the sum is made in 64 bits, so two large
    // counters do not overflow.
    return static_cast<int64_t>(counters[kCounterCoins1]) + counters[kCounterCoins2];
}

int32_t Player::FindUnitIndex(int64_t unitId) const
{
    for (size_t slot = 0; slot < kUnitCount; ++slot) {
        // Id 0 is refused because unused slots may hold 0 as well.
        if (unitId != 0 && unitIds[slot] == unitId)
            return static_cast<int32_t>(slot);
    }
    return -1;
}

void Player::SetLocation(uint16_t id)
{
    locationId = id;
    changed = true;
}

void Player::SetFlags(uint16_t value)
{
    flags = value;
    changed = true;
}

void Player::SetClanId(uint16_t id)
{
    // A rank belongs to one clan, so moving to another clears it. Set the clan before the rank:
    // SetClanRank stores 0 while there is no clan.
    if (id != clanId)
        clanRank = 0;
    clanId = id;
    changed = true;
}

void Player::SetClanRank(uint8_t rank)
{
    clanRank = clanId == 0 ? 0 : rank;
    changed = true;
}

void Player::SetTableValue(size_t index, int64_t value)
{
    if (index < kTimeCount)
        times[index] = value;
    changed = true;
}
