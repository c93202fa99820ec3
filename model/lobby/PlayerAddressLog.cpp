/*
 * Reads the fixed set of address entries and gives one as a number or in dotted form.
 */
#include "model/lobby/PlayerAddressLog.h"

#include "core/util/file/StreamOperators.h"

void PlayerAddressLog::Read(BaseFile& stream)
{
    for (Entry& entry : entries)
        stream >> entry.ip >> entry.time;
}

uint32_t PlayerAddressLog::GetAddress(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= kCount)
        return 0;
    return entries[static_cast<size_t>(index)].ip;
}

std::string PlayerAddressLog::GetDottedAddress(int32_t index) const
{
    const uint32_t ip = GetAddress(index);
    // The lowest byte comes first: 0x04030201 prints its 1 first and its 4 last. An index outside
    // the entries prints four zeros.
    return std::to_string(ip & 0xFF) + "." + std::to_string((ip >> 8) & 0xFF) + "." + std::to_string((ip >> 16) & 0xFF)
        + "." + std::to_string(ip >> 24);
}
