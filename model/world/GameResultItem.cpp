/*
 * Reads one result row, giving it a new player tag instead of refilling the old one.
 */
#include "model/world/GameResultItem.h"

#include "core/util/file/StreamOperators.h"

bool GameResultItem::Read(BaseFile& stream)
{
    player = MakeCounted<PlayerTag>();
    player->Read(stream, true);
    stream >> rowValue >> rawExperience >> marks;
    return !stream.HasOverrun();
}
