#pragma once

#include "model/lobby/Player.h"
#include "model/world/Unit.h"
#include "support/Bytes.h"

#include <array>
#include <cstdint>
#include <string>

// What message 107 tells of a player besides his record.
struct PlayerInfoSpec {
    // Bare units of these names.
    std::array<std::string, Player::kUnitCount> unitNames { "Rook", "Pike", "Flint" };
    uint8_t locationState { 0 };
    std::string combatName;
    uint8_t attackError { 0 };
    int8_t accountFlags { 0 };
    uint8_t country { 0 };
    // The face of every unit; none when empty.
    UnitFaceSet face {};
};

// Message 107: the player's record, his three units with empty outfits, then the location, combat, attack, account
// and country fields given.
Bytes PlayerInfoWire(const Player& player, const PlayerInfoSpec& spec = {});
