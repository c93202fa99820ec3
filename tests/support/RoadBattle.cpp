/*
 * Plays the server's side of one battle between two teams, with a rival that never acts. The
 * constructor places the fighters, Start gives the opening messages, and Answer turns each request
 * into the messages that reply to it. Walk and Shoot check a request against the fighters' state,
 * change that state and report it. Finish closes the battle with its result, after which Answer
 * returns nothing. Start must come before Answer, as the elapsed time in the result counts from
 * it.
 */
#include "support/RoadBattle.h"

#include "client/MessageReader.h"
#include "client/messages/BattleRequests.h"
#include "model/world/GameUnit.h"
#include "support/BattleRoad.h"
#include "support/BattleStartWire.h"
#include "support/LobbyWire.h"
#include "support/MapItemsWire.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace {

// The team numbers also give the participant index in Start, which is the team minus one.
constexpr uint8_t kOwnTeam = 1;
constexpr uint8_t kRivalTeam = 2;
// Start cells by team slot; all six differ, since a living fighter blocks its cell.
const std::array<CellPoint, RoadAccount::kTeamSize> kOwnCells = { { { 12, 13 }, { 11, 15 }, { 13, 15 } } };
const std::array<CellPoint, RoadAccount::kTeamSize> kRivalCells = { { { 16, 11 }, { 17, 9 }, { 18, 12 } } };
// Facing each other.
constexpr int8_t kOwnDirection = 1;
constexpr int8_t kRivalDirection = 5;
// Index of the bonus stat from which a fighter's starting hit points are read.
constexpr int32_t kStatHp = 2;
// Given once, in the constructor; no request renews them, so these points must last the whole
// battle.
constexpr int8_t kTurnPoints = 20;
// This time and the one below are only told to the client in the turn message; no timer here
// enforces them.
constexpr uint32_t kTurnMs = 90000;
constexpr int64_t kBattleLeftMs = 540000;
// A step costs what the client counts for one.
constexpr int32_t kStepCost = 1;
constexpr uint8_t kNoEvent = 0xFF;
constexpr uint8_t kNoCell = 0xFF;
constexpr int32_t kOrdinaryHit = 0x2;
// Damage given is added to this, so a win with 30 damage brings 80 experience.
constexpr int32_t kWinExperience = 50;
constexpr int16_t kWinMoney = 40;

constexpr uint16_t kMessageBattleResult = 502;
constexpr uint16_t kMessageBattleStart = 505;
constexpr uint16_t kMessageUnitOutfit = 506;
constexpr uint16_t kMessageUnitPoints = 507;
constexpr uint16_t kMessageDamage = 508;
constexpr uint16_t kMessageShotResult = 510;
constexpr uint16_t kMessageMapItems = 511;
constexpr uint16_t kMessageNextTurn = 512;

// A unit's items (518): the ids worn in its three slots, then everything it carries.
Bytes InventoryWire(const RoadAccount::Soldier& soldier)
{
    IntrusivePtr<MemoryFile> items = MakeCounted<MemoryFile>();
    soldier.items->Write(*items);
    Wire wire;
    wire << soldier.unit->unitId;
    // The worn ids point at items that are also in the container that follows.
    for (int64_t id : soldier.unit->equipSlots)
        wire << id;
    wire << Content(items);
    return wire.Get();
}

// A participant's row of the result, in its short tag form, then its damage, experience and marks.
Bytes ResultRowWire(const Player& player, uint16_t value, uint16_t experience)
{
    Wire wire;
    wire << WireText(player.GetNick()) << static_cast<uint8_t>(player.level) << int8_t { 0 } << uint16_t { 0 }
         << uint16_t { 0 } << value << experience << uint16_t { 0 };
    return wire.Get();
}

}

RoadBattle::RoadBattle(const RoadAccount::Character& own, const RoadAccount::Character& rival)
    : m_own(own)
    , m_rival(rival)
    , m_map(GeneratedMap(BattleRoad::kYard, BattleRoad::kSeed, 0))
    , m_random(std::random_device {}())
{
    // Without a map the passability stays empty, IsFree refuses every cell and nobody can walk,
    // though shots are still answered.
    if (m_map)
        m_passability = m_map->GetPassability(1);
    const auto enter = [this](const RoadAccount::Character& side, uint8_t team,
                           const std::array<CellPoint, RoadAccount::kTeamSize>& cells, int8_t direction) {
        for (size_t slot = 0; slot < RoadAccount::kTeamSize; ++slot) {
            Fighter& fighter = m_fighters.emplace_back();
            // Copying a Soldier copies its pointers, so unit and items are shared with the
            // character passed in: cartridges spent in battle are gone there too.
            fighter.soldier = side.team[slot];
            fighter.ownerId = side.player.id;
            fighter.level = side.player.level;
            fighter.team = team;
            fighter.cell = cells[slot];
            fighter.direction = direction;
            // The bonus has to be computed before the hit points are read from it. Shots later
            // pass the same bonus to the weapon.
            fighter.soldier.unit->stats->ComputeBonus(fighter.bonus, fighter.level);
            fighter.status.hp = static_cast<int16_t>(fighter.bonus.GetStat(kStatHp));
            // Rivals start with no points, and OwnFighter keeps requests from moving them.
            fighter.status.commonAp = team == kOwnTeam ? kTurnPoints : 0;
        }
    };
    // The own team goes in first, and the units, outfits and places in Start follow that order.
    enter(m_own, kOwnTeam, kOwnCells, kOwnDirection);
    enter(m_rival, kRivalTeam, kRivalCells, kRivalDirection);
}

RoadBattle::Messages RoadBattle::Start()
{
    // Finish measures the elapsed time from here; a steady clock is not disturbed by changes to
    // the system time.
    m_started = std::chrono::steady_clock::now();
    BattleStartSpec spec;
    spec.params.header.gameId = BattleRoad::kGameId;
    spec.params.settingId = BattleRoad::kYard;
    spec.params.seed = BattleRoad::kSeed;
    for (const auto& [character, team] : { std::pair { &m_own, kOwnTeam }, std::pair { &m_rival, kRivalTeam } }) {
        const Player& player = character->player;
        spec.participants.push_back({ .playerId = player.id, .nick = player.GetNick(), .team = team,
            .index = static_cast<int8_t>(team - 1), .flags = player.flags, .level = player.level });
    }
    std::vector<MapItemRecord> places;
    for (const Fighter& fighter : m_fighters) {
        spec.units.push_back({ .ownerId = fighter.ownerId, .unitId = fighter.soldier.unit->unitId,
            .team = static_cast<int8_t>(fighter.team), .hp = fighter.status.hp,
            .level = static_cast<uint16_t>(fighter.level),
            .record = fighter.soldier.unit });
        places.push_back(UnitRecord(fighter.soldier.unit->unitId, fighter.cell, fighter.direction, fighter.team));
    }
    // The check value goes out as 0 when there is no map.
    spec.mapCheck = m_map ? static_cast<int32_t>(m_map->checkValue) : 0;

    // With three soldiers a side this makes 15 messages: the start, six outfits, one with all
    // places, three inventories, three of points and the turn.
    Messages start { Message(kMessageBattleStart, BattleStartWire(spec)) };
    for (const Fighter& fighter : m_fighters) {
        const RoadAccount::Soldier& soldier = fighter.soldier;
        const OutfitInfo outfit = BuildOutfitInfo(soldier.unit->equipSlots, soldier.items);
        start.push_back(Message(kMessageUnitOutfit, BattleRoad::UnitOutfitWire(soldier.unit->unitId, outfit)));
    }
    start.push_back(Message(kMessageMapItems, MapItemsWire(places)));
    for (const Fighter& fighter : m_fighters) {
        // Only the own team's inventories and points are sent; of the rivals the client gets
        // records, outfits and places.
        if (fighter.team == kOwnTeam)
            start.push_back(Message(kMessageInventoryChange, InventoryWire(fighter.soldier)));
    }
    for (const Fighter& fighter : m_fighters) {
        if (fighter.team == kOwnTeam)
            start.push_back(PointsMessage(fighter));
    }
    // The turn goes last, when the client has been told of all units, places and points.
    start.push_back(Message(kMessageNextTurn, BattleRoad::TurnWire(m_own.player.id, kTurnMs, kBattleLeftMs)));
    return start;
}

RoadBattle::Messages RoadBattle::Answer(const IntrusivePtr<DataGram>& request)
{
    // Once the battle is over even a leave request gets no answer, so the result is sent a single
    // time.
    if (m_over || !request)
        return {};
    switch (request->type) {
    case kMessageMove:
        return Walk(request);
    case kMessageAttackCell:
        return Shoot(request);
    // Ending the turn wins the battle at once, even with rivals standing, as they have no turn of
    // their own.
    case kMessageEndTurn:
        return Finish(GameResult::kOutcomeWon);
    case kMessageLeaveGame: {
        // The server tells everyone who left, the player too.
        Wire left;
        left << m_own.player.id;
        Messages answer { Message(kMessageLeaveGame, left.Get()) };
        // The leave notice comes first and the lost result after it.
        for (IntrusivePtr<DataGram>& message : Finish(GameResult::kOutcomeLost))
            answer.push_back(std::move(message));
        return answer;
    }
    default:
        return {};
    }
}

RoadBattle::Fighter* RoadBattle::FindFighter(int64_t unitId)
{
    // Fallen fighters are found as well; callers that need a living one check its hit points.
    auto found = std::ranges::find_if(
        m_fighters, [unitId](const Fighter& fighter) { return fighter.soldier.unit->unitId == unitId; });
    return found == m_fighters.end() ? nullptr : &*found;
}

RoadBattle::Fighter* RoadBattle::FighterAt(const CellPoint& cell)
{
    // The fallen are passed over, so their cells can be entered and a shot there hits nobody.
    auto found = std::ranges::find_if(
        m_fighters, [&cell](const Fighter& fighter) { return fighter.status.hp > 0 && fighter.cell == cell; });
    return found == m_fighters.end() ? nullptr : &*found;
}

RoadBattle::Fighter* RoadBattle::OwnFighter(int64_t unitId)
{
    Fighter* fighter = FindFighter(unitId);
    // Null for an unknown unit, a rival or a fallen soldier, so Walk and Shoot refuse all three in
    // one test.
    return fighter && fighter->team == kOwnTeam && fighter->status.hp > 0 ? fighter : nullptr;
}

bool RoadBattle::IsFree(const CellPoint& cell)
{
    // The bounds are tested before the cell is read, and 0 is the one passability value that can
    // be entered.
    return m_passability && m_passability->IsInsidePoint(cell) && m_passability->AtPoint(cell) == 0
        && !FighterAt(cell);
}

// The route goes cell by cell while each is a free neighbour of the last and a point is left for it; each step is
// a map update. A walk that takes no step still tells where the soldier stands, which ends it on the client.
RoadBattle::Messages RoadBattle::Walk(const IntrusivePtr<DataGram>& request)
{
    MessageReader reader(request);
    int64_t unitId = 0;
    uint8_t marker = 0;
    uint8_t count = 0;
    reader >> unitId >> marker >> count;
    // The count is a single byte, so a route has at most 255 cells.
    std::vector<std::pair<uint8_t, uint8_t>> route(count);
    for (auto& [x, y] : route)
        reader >> x >> y;
    Fighter* walker = OwnFighter(unitId);
    // The whole request is read before anything changes, so a refused one leaves the walker where
    // it was.
    if (!reader.Finish() || !walker)
        return {};
    Messages answer;
    for (const auto& [x, y] : route) {
        const CellPoint cell(x, y);
        // Measured from the walker's current cell, which moves with the route: from (12, 13) the
        // cells (13, 13) and (14, 12) give steps (1, 0) and (1, -1).
        const CellPoint step = cell - walker->cell;
        UnitStatusBlock& status = walker->status;
        // Diagonal steps are allowed. The first cell that fails ends the walk but keeps the steps
        // already taken.
        if (x == kNoCell || std::abs(step.x) > 1 || std::abs(step.y) > 1 || step.IsZero() || !IsFree(cell)
            || status.moveAp + status.commonAp < kStepCost)
            break;
        // Move points are used before common ones: with 0 and 20 a step leaves 0 and 19, with 3
        // and 20 it leaves 2 and 20.
        const int32_t fromMove = std::min<int32_t>(status.moveAp, kStepCost);
        status.moveAp = static_cast<int8_t>(status.moveAp - fromMove);
        status.commonAp = static_cast<int8_t>(status.commonAp - (kStepCost - fromMove));
        walker->cell = cell;
        // The step cannot be zero here, so it has a direction.
        walker->direction = static_cast<int8_t>(CellOffsetToDirection(step));
        answer.push_back(PlaceMessage(*walker));
    }
    if (answer.empty())
        answer.push_back(PlaceMessage(*walker));
    // One points message covers the whole walk and follows the last place.
    answer.push_back(PointsMessage(*walker));
    return answer;
}

// A shot from the soldier's weapon at a cell in its reach: its points and cartridges spent, the weapon worn, and the
// soldier standing there hit by the weapon's accuracy at that distance, for damage within the weapon's span there.
RoadBattle::Messages RoadBattle::Shoot(const IntrusivePtr<DataGram>& request)
{
    MessageReader reader(request);
    int64_t unitId = 0;
    CellPoint target;
    uint16_t protoId = 0;
    uint8_t aim = 0;
    // The aim byte has no effect on the shot; it is read so that the message is taken in full.
    reader >> unitId >> target >> protoId >> aim;
    Fighter* shooter = OwnFighter(unitId);
    if (!reader.Finish() || !shooter)
        return {};
    const RoadAccount::Soldier& soldier = shooter->soldier;
    // The weapon is looked up by the id in the first weapon slot, and the prototype named in the
    // request must agree with it.
    const IntrusivePtr<Stuff> weapon = soldier.items->FindById(soldier.unit->equipSlots[Unit::kSlotFirstWeapon]);
    const float distance = (target - shooter->cell).Length();
    // Weapon, points, reach and cartridges are all checked before anything is spent, so a refused
    // shot costs nothing. Only common points can pay for it.
    if (!weapon || weapon->protoId != protoId || !weapon->GetWeaponProto()
        || weapon->GetApCost(&shooter->bonus) > shooter->status.commonAp
        || !weapon->IsInRange(distance, &shooter->bonus))
        return {};
    const uint16_t cartridges = weapon->GetAmmoPerShot();
    // This reference keeps the cartridges alive after RemoveStuff below, and their id is still
    // needed for the shot message.
    const IntrusivePtr<Stuff> ammo = soldier.items->FindAmmoFor(weapon);
    if (cartridges > 0 && (!ammo || ammo->count < cartridges))
        return {};
    // The cost is taken before the weapon wears, from the same state that was checked above.
    shooter->status.commonAp = static_cast<int8_t>(shooter->status.commonAp - weapon->GetApCost(&shooter->bonus));
    shooter->direction = static_cast<int8_t>(CellOffsetToDirection(target - shooter->cell));
    if (cartridges > 0) {
        ammo->count = static_cast<int16_t>(ammo->count - cartridges);
        // An empty stack leaves the container, so the next shot no longer finds it.
        if (ammo->count <= 0)
            soldier.items->RemoveStuff(ammo->id);
    }
    if (weapon->Wears())
        weapon->Wear(1);

    // Whoever stands there is hit, an own soldier too; an empty cell still costs points and
    // cartridges.
    Fighter* victim = FighterAt(target);
    int16_t damage = 0;
    // The roll must fall below the accuracy, so 0.7 hits about seven times in ten and 0 never
    // does.
    if (victim && std::uniform_real_distribution<float>(0.0f, 1.0f)(m_random) < weapon->GetAccuracyAt(distance,
            &shooter->bonus, shooter->status.blindness)) {
        int16_t least = 0;
        int16_t most = 0;
        weapon->DamageAtDistance(distance, -1.0f, least, most, &shooter->bonus);
        // The distribution needs an upper bound no smaller than the lower one, which the max
        // ensures.
        damage = static_cast<int16_t>(std::uniform_int_distribution<int32_t>(least, std::max(least, most))(m_random));
        // Hit points stop at 0, but the damage counts in full: 12 against 5 left gives 0 hit
        // points and adds 12 to the total. Damage to own soldiers is not added.
        victim->status.hp = static_cast<int16_t>(std::max(victim->status.hp - damage, 0));
        if (victim->team != kOwnTeam)
            m_damageGiven += damage;
    }
    // Damage above 0 implies a victim, so testing it first keeps a null pointer from being read.
    const bool killed = damage > 0 && victim->status.hp == 0;
    Wire shot;
    shot << unitId << shooter->cell << target << protoId;
    IntrusivePtr<MemoryFile> modifications = MakeCounted<MemoryFile>();
    weapon->modifications.Write(*modifications);
    // The id of the cartridges closes the message, or 0 for a weapon that uses none.
    shot << Content(modifications) << uint16_t { 0 } << static_cast<uint8_t>(killed ? 1 : 0) << int16_t { 0 }
         << (cartridges > 0 ? ammo->id : int64_t { 0 });
    Messages answer { Message(kMessageShotResult, shot.Get()) };
    // A miss sends no damage message. The status is written after the loss, so it holds the hit
    // points that remain.
    if (damage > 0) {
        IntrusivePtr<MemoryFile> status = MakeCounted<MemoryFile>();
        WriteUnitStatusRecord(*status, victim->status);
        Wire hit;
        hit << victim->soldier.unit->unitId << Content(status) << kOrdinaryHit
            << static_cast<uint8_t>(weapon->GetWeaponType()) << uint8_t { 0 };
        answer.push_back(Message(kMessageDamage, hit.Get()));
    }
    answer.push_back(PointsMessage(*shooter));
    const bool rivalStands = std::ranges::any_of(
        m_fighters, [](const Fighter& fighter) { return fighter.team != kOwnTeam && fighter.status.hp > 0; });
    // When the last rival falls, the result comes after the shot, damage and points messages.
    if (!rivalStands) {
        for (IntrusivePtr<DataGram>& message : Finish(GameResult::kOutcomeWon))
            answer.push_back(std::move(message));
    }
    return answer;
}

RoadBattle::Messages RoadBattle::Finish(int32_t outcome)
{
    // Set on every outcome, which makes Answer ignore whatever arrives later.
    m_over = true;
    const auto fallen = [this](uint8_t team) {
        return static_cast<uint16_t>(std::ranges::count_if(m_fighters,
            [team](const Fighter& fighter) { return fighter.team == team && fighter.status.hp <= 0; }));
    };
    const bool won = outcome == GameResult::kOutcomeWon;
    // Starting from a fresh result leaves the fields not set below at their defaults, and they are
    // written all the same.
    m_result = GameResult();
    m_result.unitsKilled = fallen(kRivalTeam);
    m_result.unitsLost = fallen(kOwnTeam);
    m_result.damageGiven = m_damageGiven;
    m_result.outcome = outcome;
    // Experience and money are paid for a win alone; a loss still reports its damage and fallen
    // units.
    m_result.experience = won ? kWinExperience + m_damageGiven : 0;
    m_result.elapsed
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_started).count();
    m_result.money = won ? kWinMoney : 0;

    const GameResult& r = m_result;
    Wire wire;
    // The order of the fields is the message's layout. The 2 counts the rows after it, first the
    // own player's and then the rival's with zeros.
    wire << r.unitsKilled << r.unitsLost << r.damageTaken << r.damageGiven << r.value5
         << static_cast<uint8_t>(r.outcome) << r.value7 << r.experience << r.elapsed << r.value10 << r.expModifier
         << r.money << std::bit_cast<uint32_t>(r.value13) << uint16_t { 2 }
         << ResultRowWire(m_own.player, static_cast<uint16_t>(r.damageGiven), static_cast<uint16_t>(r.experience))
         << ResultRowWire(m_rival.player, 0, 0);
    return { Message(kMessageBattleResult, wire.Get()) };
}

IntrusivePtr<DataGram> RoadBattle::PlaceMessage(const Fighter& fighter) const
{
    // A list with one record, in the same form Start uses for all six fighters.
    return Message(kMessageMapItems,
        MapItemsWire({ UnitRecord(fighter.soldier.unit->unitId, fighter.cell, fighter.direction, fighter.team) }));
}

// The soldier's main and bonus points, with no event to show.
IntrusivePtr<DataGram> RoadBattle::PointsMessage(const Fighter& fighter) const
{
    Wire wire;
    // Common points stand before move points here, although Walk spends them in the opposite
    // order.
    wire << fighter.soldier.unit->unitId << static_cast<uint8_t>(fighter.status.commonAp)
         << static_cast<uint8_t>(fighter.status.moveAp) << kNoEvent;
    return Message(kMessageUnitPoints, wire.Get());
}
