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
    ShotTarget(int32_t targetKind, int64_t targetId, const CellPoint& targetCell)
        : kind(targetKind)
        , id(targetId)
        , cell(targetCell)
    {
    }

    int32_t kind { kKindUnit };
    // The unit's, trap's or map item's id.
    int64_t id { 0 };
    CellPoint cell;
    int16_t value { 0 };
    float hitChance { 1.0f };
    float distance { 0.0f };
};

using ShotTargetList = std::vector<ShotTarget>;
