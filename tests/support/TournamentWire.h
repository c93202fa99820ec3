#pragma once

#include "support/Bytes.h"

#include <array>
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

// A tournament as message 207 carries it without the bracket (mode 0): the settings, the progress and the player's
// own match state.
struct TournamentInfoSpec {
    struct Prize {
        int32_t money { 0 };
        std::array<uint8_t, 3> parameters {};
    };

    uint16_t flags { 0x0001 };
    uint16_t areaId { 1 };
    uint8_t minLevel { 5 };
    uint8_t maxLevel { 15 };
    uint8_t roundHours { 24 };
    // Server file time.
    int64_t startTime { 133000000000000000LL };
    std::array<Prize, 2> prizes {};
    // Empty: no player in that place.
    std::array<std::string, 2> places {};
    int16_t registered { 0 };
    int16_t competitors { 0 };
    // 255: none.
    uint8_t round { 255 };
    std::array<int16_t, 2> matchCounts {};
    uint8_t state { 0 };
    int8_t matchRound { 0 };
    uint8_t gameMask { 0 };
    int64_t battleTime { 0 };
    std::string opponent {};
};

Bytes TournamentInfoWire(const TournamentInfoSpec& spec);
