#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"
#include "model/lobby/Player.h"
#include "model/lobby/PlayerTag.h"

#include <array>
#include <cstdint>
#include <vector>

// The settings of a tournament with their defaults.
struct TournamentSettings {
    struct Prize {
        int32_t money { 0 };
        std::array<uint8_t, 3> parameters {};
        uint16_t value { 0xFFFF };
    };

    static constexpr int8_t kLowestLevel = 3;
    static constexpr int8_t kHighestLevel = 50;
    static constexpr int8_t kShortestRoundHours = 6;
    static constexpr int8_t kLongestRoundHours = 96;
    static constexpr int32_t kMostPrizeMoney = 1000000;

    void Reset() { *this = TournamentSettings(); }
    void Read(BaseFile& stream);
    void Write(BaseFile& stream) const;
    // Clamps the settings to what a tournament may have, before they are sent; an area that the lowest level cannot
    // enter becomes area 1.
    void Validate();

    int64_t id { 0 };
    uint16_t flags { 0 };
    uint16_t areaId { 1 };
    int8_t minLevel { 10 };
    int8_t maxLevel { 15 };
    int8_t roundHours { 24 };
    // Local file time; 0 is none.
    int64_t startTime { 0 };
    std::array<Prize, 2> prizes {};
};

// One player in the bracket.
class Competitor : public Object {
public:
    // With a player: its id and its tag as in a location; without: id 0 and an empty tag.
    explicit Competitor(const IntrusivePtr<Player>& player = nullptr);

    int64_t id { 0 };
    int16_t value { 0 };
    uint8_t state { 0 };
    IntrusivePtr<PlayerTag> tag { MakeCounted<PlayerTag>() };
};

// One match of a round: its time slot and two sides by competitor index (-1 empty), each with its result.
class Match : public Object {
public:
    static constexpr uint8_t kLastTimeSlot = 5;
    static constexpr uint8_t kResultWinner = 4;

    bool HasTimeSlot() const { return timeSlot >= 1 && timeSlot <= kLastTimeSlot; }
    bool HasAnyResult() const { return resultA != 0 || resultB != 0; }
    bool HasBothSides() const { return sideA >= 0 && sideB >= 0; }

    // 0 none, 1 to 5 the slot the match is played in.
    uint8_t timeSlot { 0 };
    int16_t sideA { -1 };
    // 0 none, kResultWinner won, 1 to 3 lost.
    uint8_t resultA { 0 };
    int16_t sideB { -1 };
    uint8_t resultB { 0 };
};

// A mask of time slots, bit s-1 for slot s (0xFF not known): true when exactly three of the five are set.
bool GameMaskIsDecided(uint8_t mask);
// The first and the last slot of the mask; false, leaving both, when none of the five is set.
bool GameMaskRange(uint8_t mask, int32_t& first, int32_t& last);

struct TournamentProgress {
    std::array<IntrusivePtr<PlayerTag>, 2> places { MakeCounted<PlayerTag>(), MakeCounted<PlayerTag>() };
    uint8_t currentRound { 255 };
    int16_t registered { 0 };
    int16_t competitors { 0 };
    std::array<int16_t, 2> matchCounts {};
};

// The player's own part in the tournament; state 0 is none, 3 a current match with the fields below.
struct TournamentMatchState {
    static constexpr uint8_t kStateMatch = 3;

    // False for a short stream.
    bool Read(BaseFile& stream);

    uint8_t state { 0 };
    int8_t round { 0 };
    // The chosen time slots, bit s-1 for slot s; 0xFF: not known yet.
    int8_t gameMask { 0 };
    // Server file time as read; the session moves it to the local clock.
    int64_t battleTime { 0 };
    IntrusivePtr<PlayerTag> opponent { MakeCounted<PlayerTag>() };
};

// The current tournament.
class Tournament : public Object {
public:
    static constexpr uint16_t kFlagActive = 0x0001;
    static constexpr uint16_t kFlagFinished = 0x0004;
    // One hour in file time units.
    static constexpr int64_t kHourUnits = 36000000000LL;

    void Clear() { *this = Tournament(); }
    // Mode 0 keeps competitors and rounds, mode 1 the progress; false for a short stream. A match side naming no
    // competitor is read as empty.
    bool Read(BaseFile& stream);

    bool IsActive() const
    {
        return (settings.flags & kFlagActive) != 0 && (settings.flags & kFlagFinished) == 0;
    }
    bool IsLevelAllowed(int32_t level) const { return settings.minLevel <= level && level <= settings.maxLevel; }
    // The start of the round; the tournament's start for round 0 and below. Held at the type's limits.
    int64_t GetRoundTime(int32_t round) const;
    // Time slot s of a round starts at its (2s - 1) tenths; 0 for slot 0. Held at the type's limits.
    int64_t GetGameTime(int32_t round, int32_t game) const;
    // The competitor's match of the latest round it plays in, with its round, its index there and the side (0 or 1);
    // null and -1 for all three when there is none.
    IntrusivePtr<Match> FindCompetitorMatch(int16_t competitor, int32_t& round, int32_t& match, int32_t& side) const;
    // Fills matches with the last round's matches that have no result on either side.
    void GetOpenMatches(std::vector<IntrusivePtr<Match>>& matches) const;

    TournamentSettings settings;
    std::vector<IntrusivePtr<Competitor>> competitors;
    std::vector<std::vector<IntrusivePtr<Match>>> rounds;
    TournamentProgress progress;
    TournamentMatchState matchState;

private:
    void ReadProgress(BaseFile& stream);
    void ReadBracket(BaseFile& stream, uint8_t mode);
    void EmptyUnknownSides();
};
