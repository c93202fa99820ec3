/*
 * Writes clan and player rankings as message bytes from compact fixtures. Lists whose length
 * varies carry a count in front, while the award cells, streaks and own places have fixed sizes
 * and go out bare.
 */
#include "support/RankingWire.h"

#include "support/LobbyWire.h"

Bytes ClanTagsWire(const std::vector<ClanFixture>& clans)
{
    Wire wire;
    wire << uint8_t { 0 } << static_cast<uint16_t>(clans.size());
    for (const ClanFixture& clan : clans)
        wire << clan.id << clan.flags << WireText(clan.name);
    return wire.Get();
}

Bytes ClanTopWire(const std::vector<ClanFixture>& clans, const AwardTable& awards, int64_t time)
{
    Wire wire;
    wire << time << static_cast<uint16_t>(clans.size());
    for (size_t index = 0; index < clans.size(); ++index) {
        const ClanFixture& clan = clans[index];
        wire << clan.id;
        // Each clan gives a place and points for all 11 categories; the place is its position in
        // the vector plus one, whatever its points are.
        for (size_t category = 0; category < 11; ++category) {
            uint32_t points = clan.points;
            // The search runs to the end, so if a category is named twice the later value wins.
            for (const auto& [named, value] : clan.categoryPoints) {
                if (named == category)
                    points = value;
            }
            wire << static_cast<uint16_t>(index + 1) << points;
        }
        wire << clan.extra;
    }
    for (const auto& category : awards) {
        for (const AwardCellSpec& cell : category) {
            // The number of awards goes out as one byte, so a cell can hold at most 255.
            wire << cell.streak << static_cast<uint8_t>(cell.awards.size());
            for (uint16_t award : cell.awards)
                wire << award;
        }
    }
    return wire.Get();
}

Bytes PlayerTopWire(const PlayerTopSpec& top, int64_t time)
{
    Wire wire;
    wire << time << TagsWire(top.tags);
    for (size_t list = 0; list < top.lists.size(); ++list) {
        wire << static_cast<uint16_t>(top.lists[list].size());
        for (int16_t index : top.lists[list]) {
            wire << index;
            // Lists 0 and 1 carry a value after each index, such as 997 for index 3; the other
            // three lists are bare indices.
            if (list < 2)
                wire << static_cast<int32_t>(1000 - index);
        }
    }
    for (const auto& [streak, award] : top.awards)
        wire << streak << award;
    // Every own place is followed by the same fixed value, 7.
    for (int16_t place : top.ownPlaces)
        wire << place << uint32_t { 7 };
    return wire.Get();
}
