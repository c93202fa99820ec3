/*
 * Rebuilds the bonus list from a counted stream, widening the signed kind and extra bytes so that
 * 0xFF becomes -1.
 */
#include "lobby/ShopBonusManager.h"

#include "core/util/file/StreamOperators.h"

void ShopBonus::Read(BaseFile& stream)
{
    int8_t kindByte = 0;
    int8_t extraByte = 0;
    stream >> kindByte >> extraByte >> value >> endTime;
    kind = kindByte;
    extra = extraByte;
}

bool ShopBonusManager::Read(BaseFile& stream)
{
    Clear();
    uint16_t count = 0;
    stream >> count;
    for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
        auto bonus = MakeCounted<ShopBonus>();
        bonus->Read(stream);
        // An entry cut off by the stream's end is dropped, not stored half read.
        if (!stream.HasOverrun())
            bonuses.push_back(bonus);
    }
    return !stream.HasOverrun();
}
