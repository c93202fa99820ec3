/*
 * Builds the player's battle requests and passes them to SendRequest. Most functions take the same
 * path: they check their conditions and return false before anything has changed, then
 * NewEffectRequest applies the local effects and creates a message with an empty body, the fields
 * are streamed into it, and the result of SendRequest is returned. The order of the streamed
 * fields is the message layout, so it can't be changed on this side alone. Effects are applied
 * before sending and are not taken back here when SendRequest gives false.
 */
#include "client/messages/BattleRequests.h"

#include "client/BattleSession.h"
#include "client/GameClient.h"
#include "client/messages/RequestSupport.h"
#include "core/app/Application.h"
#include "core/util/BytePair.h"
#include "core/util/file/StreamOperators.h"

namespace {

// What a request does to the controller before it goes out; a lock of 0 ms is not set.
struct RequestEffects {
    int32_t actionLockMs { 0 };
    int32_t inventoryLockMs { 0 };
    bool clearsSwitchCharge { false };
};

// The values stand in field order: action lock, inventory lock, switch charge. kAttackEffects, for
// example, locks actions for 500 ms and the inventory for 1500 ms, and clears the charge.
constexpr RequestEffects kKeepsSwitchCharge {};
constexpr RequestEffects kClearsSwitchCharge { 0, 0, true };
constexpr RequestEffects kMoveEffects { 1500, 0, true };
constexpr RequestEffects kActOnCellEffects { 1000, 0, true };
constexpr RequestEffects kActOnObjectEffects { 7000, 7000, true };
constexpr RequestEffects kSwitchWeaponEffects { 0, 1500, false };
constexpr RequestEffects kAttackEffects { 500, 1500, true };
constexpr RequestEffects kItemUseEffects { 0, 1500, true };

// Both senders of kMessageMove write it between the unit id and the number of cells.
constexpr uint8_t kRouteMarker = 255;

BattleSession& Battle()
{
    return BattleSession::Current();
}

// The action lock first.
void Apply(const RequestEffects& effects)
{
    // A zero duration makes no call, so such a request leaves a lock already running as it is. The
    // charge can only be cleared here, not set.
    BattleSession& battle = Battle();
    if (effects.actionLockMs != 0)
        battle.LockActions(effects.actionLockMs);
    if (effects.inventoryLockMs != 0)
        battle.LockInventory(effects.inventoryLockMs);
    if (effects.clearsSwitchCharge)
        battle.SetWeaponSwitchCharged(false);
}

// The effects take place in this call, before the body is filled. Callers must therefore finish
// each check that can refuse the request first, or a refused one would still lock the controls.
IntrusivePtr<DataGram> NewEffectRequest(uint16_t type, const RequestEffects& effects)
{
    Apply(effects);
    IntrusivePtr<DataGram> message = MakeCounted<DataGram>(type);
    message->body = MakeCounted<MemoryFile>();
    return message;
}

// Checks nothing itself; ownership and battle state are up to the caller.
bool SendUnitAndId(uint16_t type, const RequestEffects& effects, int64_t unitId, int64_t id)
{
    IntrusivePtr<DataGram> message = NewEffectRequest(type, effects);
    *message->body << unitId << id;
    return SendRequest(message);
}

bool SendUnitAndCell(uint16_t type, const RequestEffects& effects, int64_t unitId, const CellPoint& cell)
{
    IntrusivePtr<DataGram> message = NewEffectRequest(type, effects);
    *message->body << unitId << cell;
    return SendRequest(message);
}

// Each cell of the route costs one step. At 4 points a step, 5 cells need 20 points, and a unit
// with exactly 20 may go. The product is taken in 64 bits so that a long route can't overflow it.
bool IsRouteAffordable(const GameUnit& unit, size_t length)
{
    const int64_t cost = static_cast<int64_t>(unit.GetActionCost(GameUnit::kActionStep)) * static_cast<int64_t>(length);
    return cost <= unit.GetActionPoints(GameUnit::kPointsTotal);
}

}

bool SendLeaveGame(bool confirmed)
{
    const BattleSession& battle = Battle();
    // The delay counts only while the battle is running; outside one the request goes out at once.
    // At exactly kLeaveGameDelayMs after the start, leaving is allowed.
    if (battle.IsRunning() && CoreNow() - battle.GetBattleStartTime() < kLeaveGameDelayMs)
        return false;
    IntrusivePtr<DataGram> message = NewEffectRequest(kMessageLeaveGame, kKeepsSwitchCharge);
    *message->body << confirmed;
    return SendRequest(message);
}

bool SendGameMenuChoice(int8_t flags)
{
    IntrusivePtr<DataGram> message = NewEffectRequest(kMessageParticipantFlags, kKeepsSwitchCharge);
    *message->body << flags;
    return SendRequest(message);
}

bool SendMove(int64_t unitId, const std::vector<WayPoint>& route)
{
    if (!IsOwnUnit(unitId) || route.empty())
        return false;
    IntrusivePtr<GameUnit> unit = Battle().FindLivingUnit(unitId);
    // The null test has to come first, as the route check dereferences the unit; no living unit
    // with this id means no request.
    if (!unit || !IsRouteAffordable(*unit, route.size()))
        return false;
    IntrusivePtr<DataGram> message = NewEffectRequest(kMessageMove, kMoveEffects);
    *message->body << unitId << kRouteMarker << static_cast<uint8_t>(route.size());
    for (const WayPoint& point : route)
        *message->body << BytePair { point.x, point.y };
    return SendRequest(message);
}

// Sends a move message for the own player's first unit with one default-constructed WayPoint in
// place of a route. It skips the route checks of SendMove, sets no lock and keeps the switch
// charge.
bool SendBattleAction509()
{
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    if (!own)
        return false;
    const WayPoint noCell;
    IntrusivePtr<DataGram> message = NewEffectRequest(kMessageMove, kKeepsSwitchCharge);
    *message->body << own->unitIds[0] << kRouteMarker << uint8_t { 1 } << BytePair { noCell.x, noCell.y };
    return SendRequest(message);
}

// The message has no body, so it is created directly and Apply is called by hand. The turn check
// must precede EndOwnTurn, which changes the session before sending: the turn stays ended locally
// even if SendRequest gives false.
bool SendEndTurn()
{
    BattleSession& battle = Battle();
    if (!IsOwnPlayerId(battle.GetTurnPlayerId()))
        return false;
    battle.EndOwnTurn();
    Apply(kClearsSwitchCharge);
    return SendRequest(MakeCounted<DataGram>(kMessageEndTurn));
}

bool SendBattleAction514(int64_t unitId, const CellPoint& cell)
{
    if (!IsOwnUnit(unitId))
        return false;
    return SendUnitAndCell(kMessageActOnCell, kActOnCellEffects, unitId, cell);
}

// Sets the longest locks of this group, 7000 ms on both actions and inventory, and so asks for a
// running battle besides an own unit.
bool SendBattleAction515(int64_t unitId, int64_t objectId)
{
    if (!IsOwnUnit(unitId) || !Battle().IsRunning())
        return false;
    return SendUnitAndId(kMessageActOnObject, kActOnObjectEffects, unitId, objectId);
}

// The unit's own container is written before the other one; swapping the arguments would compile
// and exchange their roles in the message.
bool SendChangeStuff(int64_t unitId, const GameContainer& unitContainer, const GameContainer& otherContainer)
{
    if (!IsOwnUnit(unitId) || !Battle().IsRunning())
        return false;
    IntrusivePtr<DataGram> message = NewEffectRequest(kMessageChangeStuff, kClearsSwitchCharge);
    *message->body << unitId;
    unitContainer.Write(*message->body);
    otherContainer.Write(*message->body);
    return SendRequest(message);
}

// The equipment slots go between the unit id and the two containers, which follow in the order
// unit, ground.
bool SendInventoryChange(int64_t unitId, const Unit::EquipSlots& slots, const GameContainer& unitContainer,
    const GameContainer& groundContainer)
{
    if (!Battle().IsRunning())
        return false;
    IntrusivePtr<DataGram> message = NewEffectRequest(kMessageInventoryChange, kClearsSwitchCharge);
    *message->body << unitId;
    WriteEquipSlots(*message->body, slots);
    unitContainer.Write(*message->body);
    groundContainer.Write(*message->body);
    return SendRequest(message);
}

// The charge is left alone here: kSwitchWeaponEffects is the one effect set with a lock that
// doesn't clear it.
bool SendSwitchWeapon(int64_t unitId)
{
    if (!IsOwnUnit(unitId))
        return false;
    IntrusivePtr<DataGram> message = NewEffectRequest(kMessageSwitchWeapon, kSwitchWeaponEffects);
    *message->body << unitId;
    return SendRequest(message);
}

// Names the item by prototype, unlike SendBattleAction522, which sends an item id.
bool SendBattleAction520(int64_t unitId, const CellPoint& cell, uint16_t itemProtoId, uint8_t aim)
{
    if (!IsOwnUnit(unitId))
        return false;
    IntrusivePtr<DataGram> message = NewEffectRequest(kMessageAttackCell, kAttackEffects);
    *message->body << unitId << cell << itemProtoId << aim;
    return SendRequest(message);
}

// Clears the switch charge but sets no lock, so further actions aren't held up by this request.
bool SendBattleAction521(int64_t unitId, const CellPoint& cell, uint16_t itemProtoId)
{
    if (!IsOwnUnit(unitId))
        return false;
    IntrusivePtr<DataGram> message = NewEffectRequest(kMessageOpticView, kClearsSwitchCharge);
    *message->body << unitId << cell << itemProtoId;
    return SendRequest(message);
}

// The three ids share one type, so the compiler won't notice a wrong order: acting unit, target
// unit, item.
bool SendBattleAction522(int64_t unitId, int64_t targetUnitId, int64_t itemId)
{
    if (!IsOwnUnit(unitId))
        return false;
    IntrusivePtr<DataGram> message = NewEffectRequest(kMessageUseItemOnUnit, kItemUseEffects);
    *message->body << unitId << targetUnitId << itemId;
    return SendRequest(message);
}

// The type of abilityIndex selects the stream operator, so changing the parameter's type can
// change the message layout.
bool SendUseAbility(int64_t unitId, uint32_t abilityIndex)
{
    if (!IsOwnUnit(unitId))
        return false;
    IntrusivePtr<DataGram> message = NewEffectRequest(kMessageUseAbility, kItemUseEffects);
    *message->body << unitId << abilityIndex;
    return SendRequest(message);
}

bool SendPlantTrap(int64_t unitId, int64_t trapItemId)
{
    if (!IsOwnUnit(unitId))
        return false;
    return SendUnitAndId(kMessagePlantTrap, kItemUseEffects, unitId, trapItemId);
}

// The command is counted before sending, and so also when SendRequest gives false; without a
// running battle it is neither counted nor sent.
bool SendBattleAction526(const CellPoint& cell)
{
    BattleSession& battle = Battle();
    if (!battle.IsRunning())
        return false;
    battle.CountPetCommand();
    IntrusivePtr<DataGram> message = NewEffectRequest(kMessageMapMark, kKeepsSwitchCharge);
    *message->body << cell;
    return SendRequest(message);
}

// Has no condition of its own. Both ids and the cell are written whatever the kind, which keeps
// the layout the same for each of them.
bool SendBattleAction527(uint8_t kind, int64_t firstId, int64_t secondId, const CellPoint& cell)
{
    IntrusivePtr<DataGram> message = NewEffectRequest(kMessageClanFeature, kItemUseEffects);
    *message->body << kind << firstId << secondId << cell;
    return SendRequest(message);
}
