/*
 * Reads and writes a face as three runs: base ids, override ids, then 64-bit values. Both methods
 * must keep this order. Read also clears two refused override ids at one place, so a face written
 * back can differ from the one received.
 */
#include "battle/world/UnitFaceSet.h"

#include "core/util/file/StreamOperators.h"

namespace {

constexpr size_t kPlaceRefusingOverrides = 8;
constexpr uint16_t kRefusedOverrideA = 1350;
constexpr uint16_t kRefusedOverrideB = 1400;

}

void UnitFaceSet::Read(BaseFile& stream)
{
    for (uint16_t& id : baseIds)
        stream >> id;
    for (uint16_t& id : overrideIds)
        stream >> id;
    for (int64_t& value : values)
        stream >> value;
    // Checked after the last read, so the stream position does not depend on it. An override of
    // 1350 at index 8 becomes 0 together with its value; at index 7 it would stay.
    uint16_t& refused = overrideIds[kPlaceRefusingOverrides];
    if (refused == kRefusedOverrideA || refused == kRefusedOverrideB) {
        refused = 0;
        values[kPlaceRefusingOverrides] = 0;
    }
}

void UnitFaceSet::Write(BaseFile& stream) const
{
    for (uint16_t id : baseIds)
        stream << id;
    for (uint16_t id : overrideIds)
        stream << id;
    for (int64_t value : values)
        stream << value;
}
