#pragma once

#include "core/util/file/BaseFile.h"
#include "model/world/UnitFaceSet.h"

#include <array>
#include <cstdint>
#include <string>

// The team the team creation screen builds: a name and an appearance per unit.
class StartingTeam {
public:
    static constexpr size_t kUnits = 3;

    // Per unit in turn: its name, then its face set.
    void Write(BaseFile& stream) const;
    // False for a unit outside 0 to 2 and when no slot took a default.
    bool FixDefaults(int32_t unit, bool male);

    std::array<std::string, kUnits> names;
    std::array<UnitFaceSet, kUnits> faces;
};
