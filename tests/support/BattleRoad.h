#pragma once

#include "core/util/CellPoint.h"
#include "model/world/Unit.h"
#include "support/BattleStartWire.h"
#include "support/Bytes.h"

#include <cstdint>
#include <string>

// The battle that the end-to-end road plays after the lobby, shared by its tests; the road server's battle
// (support/RoadBattle.h) is fought on the same yard and written with the same message writers.
namespace BattleRoad {

inline constexpr uint16_t kYard = 3;
inline constexpr uint32_t kSeed = 12345;
inline constexpr int64_t kGameId = 9000000001LL;
inline constexpr int64_t kRivalId = 701;
inline constexpr int64_t kOwnUnit = 9001;
inline constexpr int64_t kRivalUnit = 9011;
inline const CellPoint kOwnCell { 12, 13 };
inline const CellPoint kRivalCell { 16, 11 };

// The own participant, a man, and a rival, a woman, one unit each in their looks, on the yard; the check value is
// the generator's for it.
BattleStartSpec TwoSides(int64_t ownId, const std::string& ownNick, int32_t mapCheck);
// The looks of the own unit (a man's short hair and a red hat) and the rival's (a woman's long hair and a jacket).
UnitFaceSet OwnUnitLook();
UnitFaceSet RivalUnitLook();
// A unit's outfit as the server sends it (506): the weapons with their parts and the armour.
Bytes UnitOutfitWire(int64_t unitId, const OutfitInfo& outfit);
// The body of the map items update (511) that puts both units on the map, facing each other.
Bytes UnitsOnMapWire();
// The body of a next-turn message (512): whose turn, its time and the battle's time left.
Bytes TurnWire(int64_t playerId, uint32_t turnMs, int64_t battleLeftMs);

// Units of this level stand with 20 hit points; level 1 has none in the data tree's rules.
inline constexpr uint16_t kArmedLevel = 5;
inline constexpr int64_t kRifleItem = 31;
inline constexpr int64_t kAmmoItem = 32;
// The own player's record (105), a man, with the own unit in its first slot, in its look.
Bytes OwnPlayerWire(int64_t ownId, const std::string& ownNick);
// The own unit's inventory update (518): an assault rifle in the first weapon slot and its ammunition.
Bytes ArmedInventoryWire();
// A unit event (507) that gives the unit its action points and shows nothing.
Bytes ActionPointsWire(int64_t unitId, uint8_t points);

// The battle's result (502): the own side won with that much experience, with two rows, the own nick's and the
// rival's.
Bytes ResultWire(const std::string& ownNick, int32_t experience);
inline Bytes WonResultWire(const std::string& ownNick)
{
    return ResultWire(ownNick, 90);
}
// The lobby's entry into location 1 (201): nobody else there, no chat history.
Bytes LocationEntryWire();

}
