#include "support/BattleRoad.h"

#include "support/LobbyWire.h"
#include "support/MapItemsWire.h"

namespace BattleRoad {

BattleStartSpec TwoSides(int64_t ownId, const std::string& ownNick, int32_t mapCheck)
{
    BattleStartSpec spec;
    spec.params.header.gameId = kGameId;
    spec.params.settingId = kYard;
    spec.params.seed = kSeed;
    spec.participants = { { ownId, ownNick, 1, 0, 0, 0 }, { kRivalId, "Rival", 2, 1, 0, 0 } };
    spec.units = { { ownId, kOwnUnit, 1 }, { kRivalId, kRivalUnit, 2 } };
    spec.mapCheck = mapCheck;
    return spec;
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

}
