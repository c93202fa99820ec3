/*
 * Turns short game and slot specs into the bytes a client would receive, and can run those bytes
 * through the real readers. ReadHeader and ReadSlots build on HeaderWire and SlotsWire, so a test
 * gets its record by way of the wire format.
 */
#include "support/PreGameWire.h"

#include "support/LobbyTagWire.h"
#include "support/LobbyWire.h"

Bytes HeaderWire(const GameSpec& game)
{
    Wire wire;
    wire << game.id << game.flags << game.type << game.teams << game.timeout << game.levelMin << game.levelMax
         << uint16_t { 0 } << WireText(game.nick) << WireText(game.title) << game.listValue << int16_t { -1 };
    return wire.Get();
}

Bytes GameListWire(bool fullList, const std::vector<GameSpec>& games)
{
    Wire wire;
    wire << fullList << static_cast<uint16_t>(games.size());
    // The list flag follows the header and is no part of HeaderWire, so ReadHeader never meets it.
    for (const GameSpec& game : games)
        wire << HeaderWire(game) << game.listFlag;
    return wire.Get();
}

Bytes SlotsWire(const std::vector<SlotSpec>& slots)
{
    Wire wire;
    for (size_t slot = 0; slot < PreGamePlayerSlots::kSlotCount; ++slot) {
        // Slots past the end of the vector are written as empty, state 0, since the record has a
        // fixed length and no count.
        const SlotSpec spec = slot < slots.size() ? slots[slot] : SlotSpec {};
        wire << spec.state;
        // A tag and key follow state 1 alone; without a key of its own, slot 2 gets 42.
        if (spec.state == 1)
            wire << TagWire({ .nick = spec.nick, .level = spec.level, .clanId = spec.clanId })
                 << (spec.key != 0 ? spec.key : 40 + static_cast<uint32_t>(slot));
    }
    for (size_t slot = 0; slot < PreGamePlayerSlots::kSlotCount; ++slot)
        wire << (slot < slots.size() && slots[slot].ready);
    return wire.Get();
}

PreGamePlayerSlots ReadSlots(const std::vector<SlotSpec>& slots)
{
    IntrusivePtr<MemoryFile> stream = Stream(SlotsWire(slots));
    // Reading has to start at the first byte, wherever filling the stream left its position.
    stream->Seek(0, BaseFile::kSeekBegin);
    PreGamePlayerSlots record;
    record.Read(*stream);
    return record;
}

GameParamsHeader ReadHeader(const GameSpec& game)
{
    IntrusivePtr<MemoryFile> stream = Stream(HeaderWire(game));
    stream->Seek(0, BaseFile::kSeekBegin);
    GameParamsHeader header;
    header.Read(*stream);
    return header;
}
