#pragma once

#include "model/world/GameParamsHeader.h"
#include "model/world/PreGamePlayerSlots.h"
#include "support/Bytes.h"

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
    bool listFlag { false };
};

// Slot states with a player in each slot named; then the ready marks.
struct SlotSpec {
    int8_t state { 0 };
    std::string nick {};
    bool ready { false };
    uint8_t level { 5 };
    uint16_t clanId { 0 };
    // 0: 40 plus the slot.
    uint32_t key { 0 };
};

Bytes HeaderWire(const GameSpec& game);
Bytes GameListWire(bool fullList, const std::vector<GameSpec>& games);
// A player's key is 40 plus the slot unless the slot names one.
Bytes SlotsWire(const std::vector<SlotSpec>& slots);
PreGamePlayerSlots ReadSlots(const std::vector<SlotSpec>& slots);
GameParamsHeader ReadHeader(const GameSpec& game);
