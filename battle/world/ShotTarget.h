#pragma once

#include "core/util/CellPoint.h"

#include <cstdint>
#include <vector>

// A possible target of a shot, as the battle controller lists them for the shot zone.
struct ShotTarget {
    enum EKind : int32_t {
        kKindTrap = 3,
        kKindUnit = 4,
        kKindMapObject = 5,
    };

    ShotTarget() = default;
    ShotTarget(int32_t targetKind, const CellPoint& targetCell)
        : kind(targetKind)
        , cell(targetCell)
    {
    }

    int32_t kind { kKindUnit };
    CellPoint cell;
    float hitChance { 1.0f };
    float distance { 0.0f };
};

using ShotTargetList = std::vector<ShotTarget>;
