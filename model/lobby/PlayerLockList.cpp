/*
 * Reads the account's locks and adds up what unlocking them costs.
 */
#include "model/lobby/PlayerLockList.h"

#include "core/util/file/StreamOperators.h"

void PlayerLock::Read(BaseFile& stream)
{
    stream >> value1 >> value2 >> endTime >> startTime >> kind >> unlockCost >> text;
}

void PlayerLockList::Read(BaseFile& stream)
{
    locks.clear();
    uint16_t count = 0;
    stream >> value >> count;
    // The count comes from the stream, so the overrun test ends the loop when the data runs out
    // first.
    for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
        auto lock = MakeCounted<PlayerLock>();
        lock->Read(stream);
        locks.push_back(lock);
    }
}

int64_t PlayerLockList::GetTotalCost() const
{
    // 64-bit, since many 32-bit costs may add up past 32 bits.
    int64_t total = 0;
    for (const IntrusivePtr<PlayerLock>& lock : locks) {
        if (lock->unlockCost > 0)
            total += lock->unlockCost;
    }
    return total;
}
