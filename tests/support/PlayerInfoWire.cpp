/*
 * Serialises a player, his units and the closing fields of the spec into one byte string.
 */
#include "support/PlayerInfoWire.h"

#include "support/LobbyWire.h"

Bytes PlayerInfoWire(const Player& player, const PlayerInfoSpec& spec)
{
    Wire wire;
    wire << PlayerWire(player);
    for (size_t slot = 0; slot < Player::kUnitCount; ++slot) {
        // The unit exists just to be written: ids come from the player, name and face from the
        // spec.
        Unit unit(player.id, player.unitIds[slot]);
        unit.name = spec.unitNames[slot];
        unit.face = spec.face;
        // Two empty weapon slots and no armour.
        wire << UnitWire(unit) << int16_t { 0 } << int16_t { 0 } << int16_t { 0 };
    }
    wire << spec.locationState << WireText(spec.combatName) << spec.attackError << spec.accountFlags << spec.country;
    return wire.Get();
}
