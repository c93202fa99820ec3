/*
 * Reads the clan rating from a stream: first the counted entries, which end up sorted by clan id,
 * then a fixed grid of award lists, each with its own count. Reading of entries and awards stops
 * once the stream overruns.
 */
#include "model/lobby/ClanTop.h"

#include "core/util/file/StreamOperators.h"

bool ClanRankItem::Read(BaseFile& stream)
{
    stream >> clanId;
    for (size_t category = 0; category < kCategoryCount; ++category)
        stream >> places[category] >> points[category];
    stream >> extraValue;
    return !stream.HasOverrun();
}

bool ClanTop::Read(BaseFile& stream)
{
    items.clear();
    awards = {};
    uint16_t count = 0;
    stream >> count;
    for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
        auto item = MakeCounted<ClanRankItem>();
        item->Read(stream);
        // A second entry with the same id replaces the first.
        items[item->clanId] = item;
    }
    for (size_t category = 0; category < kCategoryCount; ++category) {
        // Odd categories take no bytes, so reading them would shift everything after.
        if (!IsWireAwardCategory(category))
            continue;
        for (AwardCell& cell : awards[category]) {
            uint8_t awardCount = 0;
            stream >> cell.streak >> awardCount;
            for (uint8_t award = 0; award < awardCount && !stream.HasOverrun(); ++award) {
                uint16_t id = 0;
                stream >> id;
                cell.awards.push_back(id);
            }
        }
    }
    return !stream.HasOverrun();
}
