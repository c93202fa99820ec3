/*
 * Turns plain structs into the bytes of a game list, so that a test sets just the fields it cares
 * about and the defaults fill in the rest. GameListWire puts its flag and a 16-bit count in front
 * of the games.
 */
#pragma once

#include "support/Bytes.h"
#include "support/LobbyWire.h"

#include <cstdint>
#include <string>
#include <vector>

// One game header as the server writes it.
struct GameSpec {
    int64_t id { 0 };
    uint16_t flags { 0 };
    std::string nick { "Alder" };
    std::string title { "Noon duel" };
    uint8_t type { 1 };
    uint8_t teams { 2 };
    uint16_t timeout { 60 };
    int8_t levelMin { 1 };
    int8_t levelMax { 50 };
    int8_t listValue { 0 };
    // Not part of the header: GameListWire writes it right after the game's header.
    bool listFlag { false };
};

inline Bytes HeaderWire(const GameSpec& game)
{
    Wire wire;
    // Order and widths are the format: a field moved or widened shifts what follows it.
    wire << game.id << game.flags << game.type << game.teams << game.timeout << game.levelMin << game.levelMax
         << uint16_t { 0 } << WireText(game.nick) << WireText(game.title) << game.listValue << int16_t { -1 };
    return wire.Get();
}

// The game list (402): the whole list or changes to it.
inline Bytes GameListWire(bool fullList, const std::vector<GameSpec>& games)
{
    Wire wire;
    wire << fullList << static_cast<uint16_t>(games.size());
    for (const GameSpec& game : games)
        wire << HeaderWire(game) << game.listFlag;
    return wire.Get();
}
