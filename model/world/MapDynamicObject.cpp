/*
 * Compares dynamic objects and decodes them from a stream, where the kind byte decides which
 * fields follow.
 */
#include "model/world/MapDynamicObject.h"

#include "core/util/file/StreamOperators.h"

bool MapDynamicObject::Equals(const MapDynamicObject& other) const
{
    return cell == other.cell && state == other.state && hp == other.hp && radius == other.radius
        && extra == other.extra;
}

bool MapDynamicObject::Read(BaseFile& stream)
{
    *this = MapDynamicObject();
    int8_t kindByte = 0;
    stream >> kindByte >> state >> cell.x >> cell.y;
    kind = kindByte;
    if (kind != kKindPlain)
        stream >> id;
    if (kind == kKindDestructible)
        stream >> hp;
    if (kind == kKindTrap || kind == kKindUnit) {
        int8_t extraByte = 0;
        stream >> team >> radius >> viewLevel >> stealthLevel >> extraByte;
        extra = extraByte;
    }
    // Checked after the reads, so a failed read has already overwritten the object; fields its
    // kind does not carry hold their defaults.
    return !stream.HasOverrun();
}
