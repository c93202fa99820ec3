/*
 * Keeps an amount per ability type and adds a fixed allowance only when a value is asked for. The
 * map therefore holds raw amounts: a friend-list type without an entry still yields 5 from
 * GetValue. Read replaces the map, while Add changes a single entry.
 */
#include "rules/AbilityStorage.h"

#include "core/util/file/StreamOperators.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int32_t kTypeStorageSize = 2;
constexpr int32_t kTypeFriend = 3;
constexpr int32_t kTypeIgnore = 4;
constexpr int32_t kTypeInfoLength = 10;

int32_t BaseAllowance(int32_t type)
{
    switch (type) {
    case kTypeStorageSize:
        return 50;
    case kTypeFriend:
        return 5;
    case kTypeIgnore:
        return 20;
    case kTypeInfoLength:
        return 80;
    default:
        return 0;
    }
}

}

void AbilityStorage::Read(BaseFile& stream)
{
    values.clear();
    uint16_t count = 0;
    stream >> count;
    // The overrun test ends the loop when the stream runs out before the announced count.
    for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
        int8_t type = 0;
        uint16_t amount = 0;
        stream >> type >> amount;
        values[type] = static_cast<int16_t>(amount);
    }
}

void AbilityStorage::Add(int32_t type, int16_t delta)
{
    auto found = values.find(type);
    if (found == values.end()) {
        if (delta > 0)
            values[type] = delta;
        return;
    }
    // The sum is formed in 32 bits so that it can be clamped before narrowing: 32000 + 1000
    // becomes 32767, and 5 - 8 becomes 0. The entry stays in the map at 0.
    const int32_t sum = found->second + delta;
    found->second = static_cast<int16_t>(std::clamp<int32_t>(sum, 0, std::numeric_limits<int16_t>::max()));
}

int32_t AbilityStorage::GetValue(int32_t type) const
{
    auto found = values.find(type);
    const int32_t stored = found == values.end() ? 0 : found->second;
    return stored + BaseAllowance(type);
}
