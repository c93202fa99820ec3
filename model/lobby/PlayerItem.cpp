/*
 * Builds a battle participant from the stream, around a player record that is there from
 * construction on.
 */
#include "model/lobby/PlayerItem.h"

#include "core/util/file/StreamOperators.h"

PlayerItem::PlayerItem(const IntrusivePtr<Player>& record)
    : player(record ? record : MakeCounted<Player>())
{
}

bool PlayerItem::Read(BaseFile& stream)
{
    // One byte on the wire, sign-extended into the 32-bit field: 0xFF becomes -1.
    int8_t widened = 0;
    stream >> byte1 >> team >> index >> timeLeft >> widened;
    value = widened;
    player = MakeCounted<Player>();
    player->Read(stream);
    bool hasResult = false;
    stream >> hasResult;
    if (hasResult) {
        ReadGameResult(stream, result);
        awards.Read(stream);
    }
    return !stream.HasOverrun();
}
