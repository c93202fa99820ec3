/*
 * Reads a player's award counters with their fresh marks from a stream and tells whether any mark
 * is set.
 */
#include "lobby/AwardCounters.h"

#include "core/util/file/StreamOperators.h"

#include <algorithm>

void AwardCounters::Read(BaseFile& stream)
{
    for (uint16_t& counter : counters)
        stream >> counter;
    uint8_t hasMarks = 0;
    stream >> hasMarks;
    if (hasMarks == 0)
        return;
    for (bool& mark : fresh) {
        uint8_t value = 0;
        stream >> value;
        // Any nonzero byte counts as a mark, not just 1.
        mark = value != 0;
    }
}

bool AwardCounters::HasNew() const
{
    return std::ranges::any_of(fresh, [](bool mark) { return mark; });
}
