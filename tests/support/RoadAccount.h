#pragma once

#include "model/lobby/Player.h"
#include "model/world/GameContainer.h"
#include "model/world/Unit.h"
#include "support/Bytes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The account that the road server (tools/LoginRoadServer.cpp) plays: its characters, each a player past the tutorial
// with a team of three soldiers who carry what the data tree's rules let them use and lift, and the area where they
// meet other players. The rules and prototypes come from data/ in the working folder.
namespace RoadAccount {

// Any login of four letters or more signs in with this password.
inline constexpr const char* kPassword = "right-password";
inline constexpr size_t kTeamSize = 3;

// A soldier's record, with the ids of what it wears in its slots, and everything it carries.
struct Soldier {
    IntrusivePtr<Unit> unit;
    IntrusivePtr<GameContainer> items;
};

using Team = std::array<Soldier, kTeamSize>;

struct Character {
    Player player;
    Team team;
};

// The account's characters, in the order the sign-in offers their nicks.
std::vector<Character> Characters();
// The player the road's battle meets, of the level, with a team of the same kind.
Character Rival(int16_t level);

// The own player's record (105) with the team and what each soldier carries.
Bytes OwnPlayerWire(const Character& character);
// The entry into the area (201): the own player among others, every nick plain, and two lines said there before;
// coming back from a battle, the area as the arrival and the leaver below left it, and no lines.
Bytes AreaEntryWire(const Player& own, bool back);
// A player arriving in the area (202) and one leaving it (203), a moment after the player came.
Bytes AreaArrivalWire();
Bytes AreaLeaverWire();
// The area's games (402): two open, one started.
Bytes AreaGamesWire();

}
