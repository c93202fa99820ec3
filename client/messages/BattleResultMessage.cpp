/*
 * Decodes a battle result body through one MessageReader: the own result, a 16-bit row count, then
 * the rows, with the reader's final check deciding the return value.
 */
#include "client/messages/BattleResultMessage.h"

#include "client/MessageReader.h"

namespace {

// The shortest row: an empty nick's length, level, grade, clan id, flags, then three 16-bit values.
constexpr int32_t kMinItemSize = 2 + 1 + 1 + 2 + 2 + 3 * 2;

}

bool ReadBattleResult(const IntrusivePtr<DataGram>& message, BattleResultBody& out)
{
    out = BattleResultBody();
    MessageReader reader(message);
    reader.Record([&](BaseFile& stream) { return !ReadGameResult(stream, out.own).HasOverrun(); });
    uint16_t count = 0;
    reader >> count;
    // The count is tested with the shortest row, 14 bytes, before reserve allocates for it.
    if (!reader.CheckCount(count, kMinItemSize))
        return false;
    out.items.reserve(count);
    for (int32_t index = 0; index < count; ++index) {
        auto item = MakeCounted<GameResultItem>();
        if (!reader.Record([&](BaseFile& stream) { return item->Read(stream); }))
            return false;
        out.items.push_back(item);
    }
    return reader.Finish();
}
