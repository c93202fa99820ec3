/*
 * Describes one fixed two-player battle as a start spec and as message bodies, all using the same
 * ids, so that the messages agree on who owns what. Plain fields go straight into a Wire, while
 * the outfit and the inventory are first written into a MemoryFile whose content is then embedded.
 * The own unit's look comes from one function, so it is the same in the battle start and in the
 * player record.
 */
#include "support/BattleRoad.h"

#include "core/util/file/StreamOperators.h"
#include "model/world/GameContainer.h"
#include "support/DataItems.h"
#include "support/LobbyTagWire.h"
#include "support/LobbyWire.h"
#include "support/MapItemsWire.h"

namespace BattleRoad {

BattleStartSpec TwoSides(int64_t ownId, const std::string& ownNick, int32_t mapCheck)
{
    BattleStartSpec spec;
    spec.params.header.gameId = kGameId;
    spec.params.settingId = kYard;
    spec.params.seed = kSeed;
    // The fields are id, nick, team, index, state and flags; the level keeps its default of 1. The
    // rival is a woman simply because the male flag is missing.
    spec.participants = { { ownId, ownNick, 1, 0, 0, Player::kFlagMale }, { kRivalId, "Rival", 2, 1, 0, 0 } };
    // The owner ids have to match the participants' ids, because BattleStartWire finds a player's
    // units by them. Hit points and level keep the defaults of BattleUnit.
    spec.units = { { ownId, kOwnUnit, 1 }, { kRivalId, kRivalUnit, 2 } };
    spec.units[0].face = OwnUnitLook();
    spec.units[1].face = RivalUnitLook();
    spec.mapCheck = mapCheck;
    return spec;
}

UnitFaceSet OwnUnitLook()
{
    constexpr uint16_t kShortHair = 131;
    // Slot first, then element id. SoldierLook keeps the man's starting element of slot 3, id 103,
    // as the base and lays 300 over it.
    constexpr WornElement kRedHat { 3, 300 };
    return SoldierLook(true, kShortHair, { kRedHat });
}

UnitFaceSet RivalUnitLook()
{
    constexpr uint16_t kLongHair = 242;
    constexpr WornElement kJacket { 11, 540 };
    return SoldierLook(false, kLongHair, { kJacket });
}

Bytes UnitOutfitWire(int64_t unitId, const OutfitInfo& outfit)
{
    IntrusivePtr<MemoryFile> record = MakeCounted<MemoryFile>();
    for (const OutfitInfo::Weapon& weapon : outfit.weapons) {
        *record << static_cast<int16_t>(weapon.protoId);
        // An empty weapon slot consists of its zero id alone, with neither parts nor modifications
        // after it. The armour below follows the same rule.
        if (weapon.protoId == 0)
            continue;
        for (uint16_t part : weapon.parts)
            *record << static_cast<int16_t>(part);
        weapon.modifications.Write(*record);
    }
    *record << static_cast<int16_t>(outfit.armorProtoId);
    if (outfit.armorProtoId != 0)
        outfit.armorModifications.Write(*record);
    Wire wire;
    wire << unitId << Content(record);
    return wire.Get();
}

Bytes UnitsOnMapWire()
{
    return MapItemsWire({ UnitRecord(kOwnUnit, kOwnCell, 1, 1), UnitRecord(kRivalUnit, kRivalCell, 5, 2) });
}

Bytes TurnWire(int64_t playerId, uint32_t turnMs, int64_t battleLeftMs)
{
    Wire turn;
    turn << playerId << turnMs << uint16_t { 0 } << battleLeftMs;
    return turn.Get();
}

Bytes OwnPlayerWire(int64_t ownId, const std::string& ownNick)
{
    // The two bits give 5, and they announce the two records appended below, the player and then
    // the unit. A further record would need its own bit.
    constexpr uint8_t kPlayerAndFirstUnit = 1 | 4;
    Player own;
    own.id = ownId;
    own.SetNick(ownNick);
    own.unitIds = { kOwnUnit, 0, 0 };
    own.flags = Player::kFlagMale;
    Unit unit(ownId, kOwnUnit);
    unit.face = OwnUnitLook();
    // Concat puts nothing between the parts, so their order is all that separates the flag byte,
    // the player and the unit.
    return Concat({ { kPlayerAndFirstUnit }, PlayerWire(own), UnitWire(unit) });
}

Bytes ArmedInventoryWire()
{
    GameContainer container(kOwnUnit, 40);
    container.AddStuff(MakeItem(kRifleItem, kRifleProto));
    IntrusivePtr<Stuff> ammo = MakeItem(kAmmoItem, kAmmoProto);
    ammo->count = 30;
    container.AddStuff(ammo);
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    container.Write(*stream);
    Wire wire;
    // The rifle is named by the same item id under which it was added to the container, so the
    // equipped slot refers to an item that the embedded content holds.
    wire << kOwnUnit << int64_t { 0 } << kRifleItem << int64_t { 0 } << Content(stream);
    return wire.Get();
}

Bytes ActionPointsWire(int64_t unitId, uint8_t points)
{
    Wire wire;
    wire << unitId << points << uint8_t { 0 } << uint8_t { 0xFF };
    return wire.Get();
}

Bytes ResultWire(const std::string& ownNick, int32_t experience)
{
    Wire wire;
    // The argument fills only the experience field in the head. The numbers in the two rows are
    // fixed, so the own row keeps its 90 whatever is passed. The uint16_t 2 before the own nick is
    // the row count, and each row is a nick, two single bytes and five 16-bit values.
    wire << uint16_t { 1 } << uint16_t { 0 } << int32_t { 25 } << int32_t { 60 } << int32_t { 0 } << uint8_t { 1 }
         << uint8_t { 0 } << experience << int64_t { 185000 } << uint8_t { 0 } << uint16_t { 0 }
         << int16_t { 40 } << uint32_t { 0 } << uint16_t { 2 } << WireText(ownNick) << uint8_t { 3 }
         << int8_t { 0 } << uint16_t { 0 } << uint16_t { 0 } << uint16_t { 10 } << uint16_t { 90 } << uint16_t { 0 }
         << WireText("Rival") << uint8_t { 3 } << int8_t { 0 } << uint16_t { 0 } << uint16_t { 0 } << uint16_t { 2 }
         << uint16_t { 20 } << uint16_t { 0 };
    return wire.Get();
}

Bytes LocationEntryWire()
{
    Wire wire;
    wire << uint16_t { 1 } << TagsWire({}) << uint8_t { 0 };
    return wire.Get();
}

}
