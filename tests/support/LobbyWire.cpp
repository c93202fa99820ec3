/*
 * Writes players, units and clans field by field as message bytes. The order of the writes and the
 * type of each operand make up the format, so the casts and typed literals matter as much as the
 * values. Optional parts follow a flag that says whether they are present.
 */
#include "support/LobbyWire.h"

#include "rules/StatManager.h"

Wire::Wire()
    : m_stream(MakeCounted<MemoryFile>())
{
}

// Appends the bytes with no length in front, so a finished piece can be nested in a larger record.
Wire& Wire::operator<<(const Bytes& bytes)
{
    m_stream->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    return *this;
}

Bytes PlayerWire(const Player& player, bool withMarks, bool withExtra)
{
    Wire wire;
    wire << player.id << static_cast<uint16_t>(player.abilities->values.size());
    for (const auto& [type, amount] : player.abilities->values)
        wire << static_cast<uint8_t>(type) << static_cast<uint16_t>(amount);
    // Unlike the abilities, the unit ids and the arrays further down go out without a count, so a
    // reader has to know their number.
    for (int64_t unitId : player.unitIds)
        wire << unitId;
    wire << player.flags << player.locationId << player.clanId << player.clanRank << WireText(player.GetNick())
         << static_cast<int16_t>(player.level) << WireText(player.infoMessage) << WireText(player.affiliate)
         << WireText(player.referrer);
    for (int64_t time : player.times)
        wire << time;
    for (uint16_t value : player.shortValues)
        wire << value;
    for (int32_t counter : player.counters)
        wire << counter;
    for (uint16_t counter : player.awards.counters)
        wire << counter;
    wire << static_cast<uint8_t>(withMarks ? 1 : 0);
    if (withMarks) {
        for (uint8_t level : player.awards.fresh)
            wire << level;
    }
    for (const PlayerAddressLog::Entry& address : player.addresses.entries)
        wire << address.ip << address.time;
    wire << static_cast<uint8_t>(withExtra ? 1 : 0);
    if (withExtra)
        wire << player.extraValue;
    return wire.Get();
}

Bytes UnitWire(const Unit& unit, bool withStats)
{
    Wire wire;
    wire << unit.ownerId << unit.unitId << WireText(unit.name);
    for (int64_t id : unit.equipSlots)
        wire << id;
    IntrusivePtr<MemoryFile> face = MakeCounted<MemoryFile>();
    unit.face.Write(*face);
    // This flag is inverted compared with those of the player record: 0 announces stats, 1 says
    // there are none. Asking for stats needs a unit that has them, as the pointer is used
    // unchecked.
    wire << Content(face) << static_cast<uint8_t>(withStats ? 0 : 1);
    if (withStats) {
        IntrusivePtr<MemoryFile> stats = MakeCounted<MemoryFile>();
        unit.stats->Write(*stats);
        wire << Content(stats);
    }
    return wire.Get();
}

Bytes ClanDataWire(bool shortForm, uint16_t id, const std::string& name, const std::string& description)
{
    Wire wire;
    wire << shortForm << id << int8_t { 0 } << WireText(name);
    // Zeros fill the numeric block: 8 × 2 + 5 × 4 + 3 × 8 = 60 bytes. The 20 feature pairs after
    // it add 40 more.
    for (int32_t stat = 0; stat < 8; ++stat)
        wire << uint16_t { 0 };
    for (int32_t value = 0; value < 5; ++value)
        wire << uint32_t { 0 };
    for (int32_t date = 0; date < 3; ++date)
        wire << int64_t { 0 };
    for (int32_t feature = 0; feature < 20; ++feature)
        wire << uint8_t { 1 } << uint8_t { 0 };
    // The short form leaves this part out, so the description argument has no effect there.
    if (!shortForm)
        wire << int64_t { 42 } << WireText(description) << uint16_t { 0 };
    IntrusivePtr<MemoryFile> perks = MakeCounted<MemoryFile>();
    // A newly built clan StatManager writes the block itself, so its layout follows that class.
    StatManager(StatManager::kOwnerClan).Write(*perks);
    wire << Content(perks);
    return wire.Get();
}
