#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"
#include "lobby/PlayerTag.h"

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

    void Reset() { *this = TournamentSettings(); }
    void Read(BaseFile& stream);
    void Write(BaseFile& stream) const;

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
    int64_t id { 0 };
    int16_t value { 0 };
    uint8_t state { 0 };
    IntrusivePtr<PlayerTag> tag { MakeCounted<PlayerTag>() };
};

// One match of a round: two sides by competitor index (-1 empty) and the games each won.
class Match : public Object {
public:
    int16_t sideA { -1 };
    uint8_t maskA { 0 };
    int16_t sideB { -1 };
    uint8_t maskB { 0 };
    // 0 open, 1 to 5 decided.
    uint8_t result { 0 };
};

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
    // 0xFF: not known yet.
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

    void Clear() { *this = Tournament(); }
    // Mode 0 keeps competitors and rounds, mode 1 the progress; false for a short stream.
    bool Read(BaseFile& stream);

    bool IsActive() const
    {
        return (settings.flags & kFlagActive) != 0 && (settings.flags & kFlagFinished) == 0;
    }

    TournamentSettings settings;
    std::vector<IntrusivePtr<Competitor>> competitors;
    std::vector<std::vector<IntrusivePtr<Match>>> rounds;
    TournamentProgress progress;
    TournamentMatchState matchState;

private:
    void ReadProgress(BaseFile& stream);
    void ReadBracket(BaseFile& stream, uint8_t mode);
};
