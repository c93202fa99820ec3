#include "DispatchFuzzSupport.h"

#include "battle/world/GameTurnManager.h"
#include "core/util/file/memoryfile/MemoryFile.h"

#include <cstddef>
#include <cstdint>

namespace {

IntrusivePtr<MemoryFile> Input(const uint8_t* data, size_t size)
{
    IntrusivePtr<MemoryFile> input = MakeCounted<MemoryFile>();
    input->Write(data, static_cast<int32_t>(size));
    input->Seek(0, BaseFile::kSeekBegin);
    return input;
}

}

// The bytes as a player record, as one participant and as the participant list of a battle start.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessClient();
    Player player;
    player.Read(*Input(data, size));
    player.FindUnitIndex(player.unitIds[0]);

    PlayerItem item;
    item.Read(*Input(data, size));
    item.result.IsAborted();
    item.awards.HasNew();

    GameTurnManager turns(*Input(data, size));
    for (const IntrusivePtr<PlayerItem>& participant : turns.GetPlayers()) {
        turns.FindPlayerByUnit(participant->player->unitIds[1]);
        turns.FindPlayerByIndex(participant->index);
    }
    GameTurnManager::PlayerList list;
    turns.GetTeamPlayers(1, list);
    turns.IsSingleTeam();
    if (!turns.GetPlayers().empty()) {
        int64_t first = turns.GetPlayers().front()->player->id;
        turns.ClearTimeLeft(first);
        turns.RemovePlayer(first);
    }
    return 0;
}
