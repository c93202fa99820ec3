#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"

#include <cstdint>
#include <vector>

class BaseFile;

// A thing on the battle map that changes or moves: a door, container, trap, unit or destructible object.
class MapDynamicObject : public Object {
public:
    static constexpr int32_t kKindPlain = 0;
    static constexpr int32_t kKindDoor = 1;
    static constexpr int32_t kKindContainer = 2;
    static constexpr int32_t kKindTrap = 3;
    static constexpr int32_t kKindUnit = 4;
    static constexpr int32_t kKindDestructible = 5;

    MapDynamicObject() = default;
    MapDynamicObject(int32_t kind, int8_t state, const CellPoint& cell, int64_t id)
        : kind(kind)
        , state(state)
        , cell(cell)
        , id(id)
    {
    }
    MapDynamicObject(const MapDynamicObject& other) = default;
    MapDynamicObject& operator=(const MapDynamicObject& other) = default;

    // Cell, state, hit points, radius and extra; team, levels, kind and id do not count.
    bool Equals(const MapDynamicObject& other) const;

    // One entry of a map-objects report: 6, 14, 16 or 22 bytes by kind. False for a cut stream.
    bool Read(BaseFile& stream);

    int32_t kind { 0 };
    int8_t state { 0 };
    CellPoint cell { -1, -1 };
    int32_t extra { 0 };
    int64_t id { 0 };
    float radius { 0.0f };
    uint8_t team { 0 };
    uint8_t viewLevel { 1 };
    uint8_t stealthLevel { 1 };
    int16_t hp { 0 };
};

using MapDynamicObjectList = std::vector<IntrusivePtr<MapDynamicObject>>;
