#pragma once

#include "HeadlessEngine.h"
#include "client/GameClient.h"
#include "gui/GUIRepository.h"
#include "model/lobby/Player.h"

#include <cstdint>
#include <string>

// The headless engine with the GUI repository, the own level 5 male player of the id and a team of three in the
// default male looks, units 7001 to 7003; the storage of the capacity, empty.
inline GameClient& StartOwnTeam(const std::string& storageName, int64_t owner, int16_t storageCapacity)
{
    StartHeadlessEngine(storageName);
    GUIRepository::Instance()->Load(GUIRepository::kFileName);
    GameClient& client = *GameClient::Instance();
    client.ownPlayer = MakeCounted<Player>();
    client.ownPlayer->id = owner;
    client.ownPlayer->level = 5;
    client.ownPlayer->flags = Player::kFlagMale;
    for (size_t slot = 0; slot < GameClient::kTeamSize; ++slot) {
        client.units[slot] = MakeCounted<Unit>(owner, 7001 + static_cast<int64_t>(slot));
        client.units[slot]->face.FixDefaults(true);
    }
    client.storage = MakeCounted<GameContainer>(owner, storageCapacity);
    return client;
}
