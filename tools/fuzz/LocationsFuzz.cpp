// The location data read from the bytes, then every area asked for its access, game types and countdown.
#include "core/util/file/memoryfile/MemoryFile.h"
#include "model/lobby/GlobalMapStorage.h"
#include "model/lobby/Player.h"
#include "model/world/LocationManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto stream = MakeCounted<MemoryFile>();
    stream->Open();
    stream->Write(data, static_cast<int32_t>(size));
    stream->Seek(0, BaseFile::kSeekBegin);
    LocationManager* locations = LocationManager::Instance();
    locations->Load(IntrusivePtr<BaseFile>(stream));
    Player player;
    // The player is derived from the input's length, so a given input repeats exactly without
    // giving up bytes of the location data. A size of 125 gives level 5 and flags 125.
    player.level = static_cast<uint16_t>(size % 60);
    player.flags = static_cast<uint16_t>(size);
    for (const auto& [id, area] : locations->GetAreas()) {
        // The blockpost is optional. The id is widened before multiplying because even id 3 gives
        // 3000000021, more than a signed 32-bit integer holds.
        if (area->blockpost)
            area->blockpost->GetSecondsToTime(static_cast<int64_t>(id) * 1000000007LL);
        // Whatever the file said, a loaded area must allow 2 to 10 players and at least one team.
        if (area->max_players_in_game < 2 || area->max_players_in_game > 10 || area->max_teams_in_game < 1)
            std::abort();
        std::set<int64_t> types;
        area->GetGameTypes(types);
        area->IsAccessibleFor(player);
        // Some area must be found at this position, though not necessarily this one.
        if (!locations->FindAreaAt(area->position))
            std::abort();
    }
    locations->GetAreasForLevel(static_cast<int16_t>(player.level));
    GlobalMapStorage::Instance()->IsInside(CellPoint(1, 1));
    return 0;
}
