#include "battle/world/UnitFaceSet.h"

#include "core/util/file/StreamOperators.h"

void UnitFaceSet::Write(BaseFile& stream) const
{
    for (uint16_t id : baseIds)
        stream << id;
    for (uint16_t id : overrideIds)
        stream << id;
    for (int64_t value : values)
        stream << value;
}
