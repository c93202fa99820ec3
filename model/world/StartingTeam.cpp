/*
 * Writes the starting team to a stream and fills in face defaults, checking the signed unit number
 * before it becomes an index.
 */
#include "model/world/StartingTeam.h"

#include "core/util/file/StreamOperators.h"

void StartingTeam::Write(BaseFile& stream) const
{
    for (size_t unit = 0; unit < kUnits; ++unit) {
        stream << names[unit];
        faces[unit].Write(stream);
    }
}

bool StartingTeam::FixDefaults(int32_t unit, bool male)
{
    if (unit < 0 || unit >= static_cast<int32_t>(kUnits))
        return false;
    return faces[static_cast<size_t>(unit)].FixDefaults(male);
}
