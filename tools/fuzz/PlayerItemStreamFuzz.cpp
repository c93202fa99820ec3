#include "DispatchFuzzSupport.h"
#include "FuzzSupport.h"

#include "client/messages/BattleResultMessage.h"
#include "model/world/GameTurnManager.h"

#include <cstddef>
#include <cstdint>

// The bytes as a player record, as one participant, as the participant list of a battle start and as
// the body of a battle result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessClient();
    Player player;
    player.Read(*FuzzStream(data, size));
    player.FindUnitIndex(player.unitIds[0]);

    PlayerItem item;
    item.Read(*FuzzStream(data, size));
    item.result.IsAborted();
    item.awards.HasNew();

    GameTurnManager turns(*FuzzStream(data, size));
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

    auto result = MakeCounted<DataGram>(uint16_t { 502 });
    result->body = FuzzStream(data, size);
    BattleResultBody body;
    ReadBattleResult(result, body);
    return 0;
}
