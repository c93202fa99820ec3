/*
 * Moves the status record field by field in one fixed order: 2 + 4 + 1 + 1 + 4 + 2 + 4 = 18 bytes.
 */
#include "model/world/UnitStatusBlock.h"

#include "core/util/file/StreamOperators.h"

#include <bit>

namespace {

// Sends the float's exact bits as an integer, with no rounding.
void WriteFloat(BaseFile& stream, float value)
{
    stream << std::bit_cast<uint32_t>(value);
}

}

void ReadUnitStatusRecord(BaseFile& stream, UnitStatusBlock& block)
{
    stream >> block.hp >> block.value >> block.moveAp >> block.commonAp >> block.shock >> block.poison
        >> block.blindness;
}

void WriteUnitStatusRecord(BaseFile& stream, const UnitStatusBlock& block)
{
    stream << block.hp;
    WriteFloat(stream, block.value);
    stream << block.moveAp << block.commonAp;
    WriteFloat(stream, block.shock);
    stream << block.poison;
    WriteFloat(stream, block.blindness);
}
