/*
 * Turns a BattleStartSpec into the body of a battle-start message, and generates the map that a
 * setting and a seed stand for. The body is made by filling temporary Player, Unit and
 * UnitStatusBlock objects from the spec and passing them to their writers. The map check is
 * written just as the spec has it; a caller who wants the real value gets it from
 * GeneratedMapCheck first.
 */
#include "support/BattleStartWire.h"

#include "core/util/Random.h"
#include "model/world/MapRepository.h"
#include "model/world/UnitStatusBlock.h"
#include "support/LobbyWire.h"

UnitFaceSet SoldierLook(bool male, uint16_t hair, std::initializer_list<WornElement> worn)
{
    // The starting elements of a gender are numbered by slot from these ids on.
    constexpr uint16_t kFirstMaleDefault = 100;
    constexpr uint16_t kFirstFemaleDefault = 200;
    constexpr size_t kHairSlot = 6;
    // A fixed moment instead of one taken from the clock, so the same look gives the same bytes on
    // every run.
    constexpr int64_t kWornUntil = 133000000000000000LL + 30 * UnitFaceSet::kTicksPerDay;
    UnitFaceSet face;
    // The base id is the gender's first id plus the slot: slot 2 gives 102 for a man and 202 for a
    // woman.
    for (size_t slot = 0; slot < UnitFaceSet::kPlaces; ++slot)
        face.baseIds[slot] = static_cast<uint16_t>((male ? kFirstMaleDefault : kFirstFemaleDefault) + slot);
    // The hair replaces the base element and so gets no expiry. This has to follow the loop, which
    // would otherwise put the default 106 or 206 back.
    face.baseIds[kHairSlot] = hair;
    for (const WornElement& element : worn) {
        // A slot out of range throws here instead of writing past the array. When two elements
        // name the same slot, the later one wins.
        face.overrideIds.at(element.slot) = element.id;
        face.expiries.at(element.slot) = kWornUntil;
    }
    return face;
}

Bytes BattleStartWire(const BattleStartSpec& spec)
{
    IntrusivePtr<MemoryFile> params = MakeCounted<MemoryFile>();
    spec.params.Write(*params);
    Wire wire;
    wire << Content(params) << spec.clans << static_cast<int16_t>(spec.participants.size());
    for (const BattleStartSpec::Participant& entry : spec.participants) {
        Player player;
        player.id = entry.playerId;
        player.SetNick(entry.nick);
        player.flags = entry.flags;
        player.level = entry.level;
        // The slot advances only for this player's units, so they fill the record from slot 0 in
        // spec order. Units beyond the last slot are left out of the player record but still
        // appear in the unit list below.
        for (size_t slot = 0; const BattleStartSpec::BattleUnit& unit : spec.units) {
            if (unit.ownerId == entry.playerId && slot < player.unitIds.size())
                player.unitIds[slot++] = unit.unitId;
        }
        wire << int8_t { 0 } << entry.team << entry.index << uint32_t { 60000 } << entry.state << PlayerWire(player)
             << uint8_t { 0 };
    }
    wire << static_cast<uint16_t>(spec.units.size());
    for (const BattleStartSpec::BattleUnit& entry : spec.units) {
        UnitStatusBlock status;
        status.hp = entry.hp;
        IntrusivePtr<MemoryFile> statusBytes = MakeCounted<MemoryFile>();
        WriteUnitStatusRecord(*statusBytes, status);
        Unit unit(entry.ownerId, entry.unitId);
        if (entry.record) {
            unit.name = entry.record->name;
            unit.equipSlots = entry.record->equipSlots;
            unit.face = entry.record->face;
            // The values are assigned into the stats object the new unit already has, so the unit
            // does not share the record's object.
            unit.stats->Assign(*entry.record->stats);
        } else {
            unit.name = "u" + std::to_string(entry.unitId);
            unit.face = entry.face;
        }
        // Level, clan, team and hit points come from the spec entry even when a record is given;
        // the record supplies only name, equipment, look and stats.
        wire << entry.level << entry.clanId << Content(statusBytes) << static_cast<uint8_t>(entry.team)
             << UnitWire(unit, true);
    }
    wire << static_cast<uint16_t>(spec.hotItemIds.size());
    for (int64_t id : spec.hotItemIds)
        wire << id;
    wire << spec.mapCheck << spec.elapsedMs;
    return wire.Get();
}

IntrusivePtr<MemoryFile> BattleStartStream(const BattleStartSpec& spec)
{
    IntrusivePtr<MemoryFile> stream = Stream(BattleStartWire(spec));
    // Writing left the position at the end, where a reader would find nothing.
    stream->Seek(0, BaseFile::kSeekBegin);
    return stream;
}

IntrusivePtr<Map> GeneratedMap(uint16_t settingId, uint32_t seed, uint16_t flags)
{
    IntrusivePtr<MapSetting> setting = MapRepository::Instance()->GetMapSetting(settingId);
    if (!setting)
        return nullptr;
    Random random;
    // The generator draws from this Random, so the seed has to be set before Generate runs.
    random.SetSeed(seed);
    MapDynamicObjectList objects;
    return setting->Generate(random, objects, flags);
}

int32_t GeneratedMapCheck(uint16_t settingId, uint32_t seed, uint16_t flags)
{
    IntrusivePtr<Map> map = GeneratedMap(settingId, seed, flags);
    // Zero also stands for "no map", as with an unknown setting.
    return map ? static_cast<int32_t>(map->checkValue) : 0;
}
