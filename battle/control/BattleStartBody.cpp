/*
 * Unpacks the battle-start body in a fixed order: parameters, clans, participants, units, hot
 * items, then the map check and elapsed time. One reader spans the whole sequence, so a reordered
 * read shifts what follows. Finish gives the verdict; fields fill in place before it, which leaves
 * a failed read partly filled.
 */
#include "battle/control/BattleStartBody.h"

#include "client/MessageReader.h"

namespace {

// Width of the int64_t read per hot item, used to check the count.
constexpr int32_t kHotItemBytes = 8;

}

bool BattleStartBody::Read(const IntrusivePtr<BaseFile>& body)
{
    auto message = MakeCounted<DataGram>(kMessageId);
    message->body = body;
    MessageReader reader(message);
    paramsRead = reader.Record([this](BaseFile& stream) {
        params.Read(stream);
        return true;
    });
    reader.Record([this](BaseFile& stream) { return clans->Read(stream); });
    reader.Record([this](BaseFile& stream) { return participants->Read(stream); });
    uint16_t unitCount = 0;
    reader >> unitCount;
    reader.CheckCount(unitCount, 1);
    for (uint16_t i = 0; i < unitCount && reader.IsValid(); ++i) {
        auto unit = MakeCounted<GameUnit>();
        if (reader.Record([&unit](BaseFile& stream) { return unit->Read(stream); }))
            units.push_back(unit);
    }
    uint16_t hotCount = 0;
    reader >> hotCount;
    reader.CheckCount(hotCount, kHotItemBytes);
    for (uint16_t i = 0; i < hotCount && reader.IsValid(); ++i) {
        int64_t itemId = 0;
        reader >> itemId;
        // A repeated id collapses in the set.
        hotItemIds.insert(itemId);
    }
    reader >> mapCheck >> elapsedMs;
    return reader.Finish();
}
