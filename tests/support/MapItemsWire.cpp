/*
 * Fills map item records and writes them as one body: a 16-bit count, then records whose length
 * depends on their kind. The two makers set only the fields their kind needs and leave the rest at
 * the defaults.
 */
#include "support/MapItemsWire.h"

#include "support/LobbyWire.h"

#include <bit>

namespace {

constexpr int8_t kKindPlain = 0;
constexpr int8_t kKindTrap = 3;
constexpr int8_t kKindUnit = 4;
constexpr int8_t kKindDestructible = 5;

}

MapItemRecord UnitRecord(int64_t unitId, const CellPoint& cell, int8_t direction, uint8_t team)
{
    MapItemRecord record;
    record.kind = kKindUnit;
    record.id = unitId;
    record.cell = cell;
    record.direction = direction;
    record.team = team;
    return record;
}

MapItemRecord ObjectRecord(int8_t kind, int64_t id, const CellPoint& cell, int8_t state, uint8_t team)
{
    MapItemRecord record;
    record.kind = kind;
    record.id = id;
    record.cell = cell;
    record.state = state;
    record.team = team;
    return record;
}

Bytes MapItemsWire(const std::vector<MapItemRecord>& records)
{
    Wire wire;
    wire << static_cast<uint16_t>(records.size());
    for (const MapItemRecord& record : records) {
        wire << record.kind << record.state << record.cell.x << record.cell.y;
        // A reader must know the kind to find the next record. Kind 0 ends after the cell, kind 5
        // adds id and hit points, kinds 3 and 4 add id, team, a zero float as its 32 bits, two
        // bytes of 1 and the direction.
        if (record.kind != kKindPlain)
            wire << record.id;
        if (record.kind == kKindDestructible)
            wire << record.hitPoints;
        if (record.kind == kKindTrap || record.kind == kKindUnit)
            wire << record.team << std::bit_cast<uint32_t>(0.0f) << uint8_t { 1 } << uint8_t { 1 }
                 << record.direction;
    }
    return wire.Get();
}
