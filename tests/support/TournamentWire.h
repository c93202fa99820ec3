#pragma once

#include "support/Bytes.h"

#include <cstdint>
#include <string>
#include <vector>

// A tournament as message 207 carries it with its competitors' tags (mode 2) and no own match state.
struct BracketCompetitor {
    std::string nick;
    int16_t value { 0 };
};

struct BracketMatch {
    uint8_t timeSlot { 0 };
    int16_t sideA { -1 };
    uint8_t resultA { 0 };
    int16_t sideB { -1 };
    uint8_t resultB { 0 };
};

struct BracketSpec {
    uint8_t open { 1 };
    // Created, with the bracket tab.
    uint16_t flags { 0x0003 };
    // Server file time.
    int64_t startTime { 133000000000000000LL };
    uint8_t roundHours { 24 };
    int16_t firstPlace { -1 };
    int16_t secondPlace { -1 };
    std::vector<BracketCompetitor> competitors;
    std::vector<std::vector<BracketMatch>> rounds;
};

Bytes BracketWire(const BracketSpec& spec);

// Eight players, "Ash" to "Hal", in a bracket of three rounds: the first played out, one result in the second
// (Ash won), the other at slot 4; the final holds only Ash, at slot 3.
BracketSpec EightPlayerBracket();
