/*
 * Puts a ready-made team straight into a client: the player record first, then a unit and a
 * container under the same index for each slot.
 */
#include "support/OwnTeam.h"

#include "support/DataItems.h"

void GiveOwnTeam(GameClient& client, int64_t ownId, const std::array<int64_t, GameClient::kTeamSize>& unitIds,
    const TeamItems& items)
{
    // ownPlayer must already point at a player, while the units and containers are made anew
    // below.
    Player& own = *client.ownPlayer;
    own.id = ownId;
    own.SetNick("Hero");
    own.level = 5;
    own.flags = Player::kFlagMale;
    own.unitIds = unitIds;
    for (size_t slot = 0; slot < GameClient::kTeamSize; ++slot) {
        client.units[slot] = MakeCounted<Unit>(ownId, unitIds[slot]);
        client.units[slot]->face.FixDefaults(true);
        client.units[slot]->stats->skills.fill(20);
        client.unitContainers[slot] = MakeCounted<GameContainer>(unitIds[slot], 6);
    }
    // Slots hold item ids, the vest first, and 0 leaves the second weapon slot empty.
    client.units[0]->equipSlots = { items.vest, items.rifle, 0 };
    for (const auto& [id, proto] :
        { std::pair { items.rifle, kRifleProto }, { items.vest, kVestProto }, { items.medkit, kMedkitProto } })
        client.unitContainers[0]->AddStuff(MakeItem(id, proto));
    client.unitContainers[1]->AddStuff(MakeItem(301, kSecondRifleProto));
}
