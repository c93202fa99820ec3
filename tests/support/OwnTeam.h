#pragma once

#include "client/GameClient.h"

#include <array>
#include <cstdint>

// The items of the own team's first unit: a rifle worn in its first weapon slot, a vest worn, a medkit.
struct TeamItems {
    int64_t rifle;
    int64_t vest;
    int64_t medkit;
};

// The own player "Hero", level 5 and male, with three units of the ids: default faces, 20 points in every skill,
// six-place containers. The first unit carries the items, the second a second rifle (item 301).
void GiveOwnTeam(GameClient& client, int64_t ownId, const std::array<int64_t, GameClient::kTeamSize>& unitIds,
    const TeamItems& items);
