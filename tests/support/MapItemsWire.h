#pragma once

#include "core/util/CellPoint.h"
#include "support/Bytes.h"

#include <cstdint>
#include <vector>

// One record of a map items update (511).
struct MapItemRecord {
    int8_t kind { 4 };
    int64_t id { 0 };
    CellPoint cell { -1, -1 };
    int8_t direction { 0 };
    uint8_t team { 0 };
    int8_t state { 0 };
    // Only a destructible object's record carries them.
    uint16_t hitPoints { 0 };
};

// A record of a map item, door or trap: kind, id, cell, state and (for a trap) the owner's team.
MapItemRecord ObjectRecord(int8_t kind, int64_t id, const CellPoint& cell, int8_t state, uint8_t team = 0);

// A unit's record: where it stands and which way it faces.
MapItemRecord UnitRecord(int64_t unitId, const CellPoint& cell, int8_t direction, uint8_t team);

// The body of a map items update as the server writes it.
Bytes MapItemsWire(const std::vector<MapItemRecord>& records);
