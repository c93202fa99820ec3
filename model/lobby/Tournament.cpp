/*
 * Reads and writes tournament data, keeps settings within their limits, computes round and game
 * times and looks up matches. Tournament::Read takes a mode byte and the settings, then the
 * progress, the bracket or both, depending on the mode. Matches refer to competitors by index, so
 * the bracket reader loads competitors first and finally empties sides whose index names none. The
 * time functions work from the settings alone, and the match queries from the loaded rounds.
 */
#include "model/lobby/Tournament.h"

#include "core/log/LogLine.h"
#include "core/util/file/StreamOperators.h"
#include "model/world/LocationManager.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace {

// The mode byte selects what follows the settings: progress alone, a bracket with competitor ids,
// or progress and a bracket with player tags.
constexpr uint8_t kModeProgress = 0;
constexpr uint8_t kModeIds = 1;
constexpr uint8_t kModeTags = 2;
// Keeps the low five bits of a game mask, one per game slot.
constexpr uint8_t kSlotBits = 0x1F;
constexpr int32_t kDecidedSlots = 3;
constexpr int32_t kTenths = 10;
constexpr uint16_t kFallbackArea = 1;

// Wide enough for any product of a round, the round hours and the hour's units.
using Wide = __int128;

// Clamps before narrowing, so a time beyond the 64-bit range becomes its nearest limit instead of
// wrapping.
int64_t Saturate(Wide value)
{
    constexpr Wide kMin = std::numeric_limits<int64_t>::min();
    constexpr Wide kMax = std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(std::clamp(value, kMin, kMax));
}

Wide RoundStart(const TournamentSettings& settings, int32_t round)
{
    // Round 0 and negative rounds begin at the start time itself. With 24-hour rounds, round 2
    // begins 48 hours after it.
    if (round <= 0)
        return settings.startTime;
    // The leading Wide operand makes every multiplication run in 128 bits; narrowing happens only
    // in Saturate.
    return Wide { settings.startTime } + Wide { round } * settings.roundHours * Tournament::kHourUnits;
}

struct ParameterRange {
    int8_t low;
    int8_t high;
};

// The prize parameters' ranges, each byte taken as signed.
constexpr std::array<ParameterRange, 3> kPrizeParameterRanges { { { 0, 10 }, { 1, 15 }, { 0, 50 } } };

bool IsAreaOpenTo(uint16_t areaId, int8_t level)
{
    for (const IntrusivePtr<LocationArea>& area : LocationManager::Instance()->GetAreasForLevel(level)) {
        if (static_cast<uint16_t>(area->id) == areaId)
            return true;
    }
    return false;
}

}

Competitor::Competitor(const IntrusivePtr<Player>& player)
{
    // Without a player the members keep their default values.
    if (!player)
        return;
    id = player->id;
    tag = MakeCounted<PlayerTag>(*player, PlayerTag::kStateInLocation);
}

// True only for exactly three set slots: 0b10110 is decided, 0b01111 with four is not. Bits above
// the fifth are ignored.
bool GameMaskIsDecided(uint8_t mask)
{
    return std::popcount(static_cast<uint8_t>(mask & kSlotBits)) == kDecidedSlots;
}

// Gives the lowest and highest set slot, counted from 1: 0b00110 gives 2 and 3. With no slot set
// it returns false and leaves both outputs untouched.
bool GameMaskRange(uint8_t mask, int32_t& first, int32_t& last)
{
    const uint8_t slots = mask & kSlotBits;
    if (slots == 0)
        return false;
    first = std::countr_zero(slots) + 1;
    last = std::bit_width(slots);
    return true;
}

void TournamentSettings::Read(BaseFile& stream)
{
    Reset();
    // The field order here and in the prize loop must match Write exactly, as the stream carries
    // no field names.
    stream >> id >> flags >> areaId >> minLevel >> maxLevel >> roundHours >> startTime;
    for (Prize& prize : prizes)
        stream >> prize.money >> prize.parameters[0] >> prize.parameters[1] >> prize.parameters[2] >> prize.value;
}

void TournamentSettings::Write(BaseFile& stream) const
{
    stream << id << flags << areaId << minLevel << maxLevel << roundHours << startTime;
    for (const Prize& prize : prizes)
        stream << prize.money << prize.parameters[0] << prize.parameters[1] << prize.parameters[2] << prize.value;
}

void TournamentSettings::Validate()
{
    // The lowest level is settled first because it is the lower bound for the highest level and
    // the level used for the area test. A minimum of 10 with a maximum of 5 ends as 10 and 10, if
    // both lie within the limits.
    minLevel = std::clamp(minLevel, kLowestLevel, kHighestLevel);
    maxLevel = std::clamp(maxLevel, minLevel, kHighestLevel);
    if (areaId == 0 || !IsAreaOpenTo(areaId, minLevel))
        areaId = kFallbackArea;
    roundHours = std::clamp(roundHours, kShortestRoundHours, kLongestRoundHours);
    for (Prize& prize : prizes) {
        prize.money = std::clamp(prize.money, 0, kMostPrizeMoney);
        for (size_t index = 0; index < prize.parameters.size(); ++index) {
            const ParameterRange range = kPrizeParameterRanges[index];
            // A byte above 127 turns negative here and so ends at the low bound: 200 becomes -56,
            // which the second range raises to 1.
            const int8_t parameter = static_cast<int8_t>(prize.parameters[index]);
            prize.parameters[index] = static_cast<uint8_t>(std::clamp(parameter, range.low, range.high));
        }
    }
}

bool TournamentMatchState::Read(BaseFile& stream)
{
    stream >> state >> round;
    // The mask, battle time and opponent are in the stream only for this state; reading them in
    // another would shift everything after.
    if (state == kStateMatch) {
        stream >> gameMask >> battleTime;
        opponent = MakeCounted<PlayerTag>();
        opponent->Read(stream, true);
    }
    return !stream.HasOverrun();
}

// Parts must be read in this order. Overrun is checked once at the end, so on false the object may
// hold partly read data.
bool Tournament::Read(BaseFile& stream)
{
    uint8_t mode = 0;
    stream >> mode;
    settings.Read(stream);
    if (mode != kModeIds)
        ReadProgress(stream);
    if (mode != kModeProgress)
        ReadBracket(stream, mode);
    return !stream.HasOverrun();
}

void Tournament::ReadProgress(BaseFile& stream)
{
    for (IntrusivePtr<PlayerTag>& place : progress.places) {
        bool present = false;
        stream >> present;
        // An absent place has no tag bytes after its flag, so nothing more may be read for it.
        if (!present)
            continue;
        place = MakeCounted<PlayerTag>();
        place->Read(stream, true);
    }
    stream >> progress.registered >> progress.competitors >> progress.currentRound >> progress.matchCounts[0]
        >> progress.matchCounts[1];
}

void Tournament::ReadBracket(BaseFile& stream, uint8_t mode)
{
    competitors.clear();
    uint16_t count = 0;
    stream >> count;
    // The overrun test ends the loop early when the announced count exceeds the data, instead of
    // adding entries up to that count.
    for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
        auto competitor = MakeCounted<Competitor>();
        if (mode == kModeIds)
            stream >> competitor->id;
        stream >> competitor->value >> competitor->state;
        if (mode == kModeTags)
            competitor->tag->Read(stream, true);
        competitors.push_back(competitor);
    }
    rounds.clear();
    uint16_t roundCount = 0;
    stream >> roundCount;
    for (uint16_t round = 0; round < roundCount && !stream.HasOverrun(); ++round) {
        // The reference stays valid while the matches are read, since rounds grows only at the
        // next pass of the outer loop.
        std::vector<IntrusivePtr<Match>>& matches = rounds.emplace_back();
        uint16_t matchCount = 0;
        stream >> matchCount;
        for (uint16_t index = 0; index < matchCount && !stream.HasOverrun(); ++index) {
            auto match = MakeCounted<Match>();
            stream >> match->timeSlot >> match->sideA >> match->resultA >> match->sideB >> match->resultB;
            matches.push_back(match);
        }
    }
    // Needs the complete competitor list, so it comes after both loops.
    EmptyUnknownSides();
}

// Keeps -1, the mark for an empty side, and valid indexes. With 8 competitors, 0 to 7 stay while 8
// and -2 become -1. The changes are counted for one warning rather than one per match.
void Tournament::EmptyUnknownSides()
{
    const auto empty = [this](int16_t& side) {
        if (side == -1 || (side >= 0 && static_cast<size_t>(side) < competitors.size()))
            return 0;
        side = -1;
        return 1;
    };
    int32_t emptied = 0;
    for (const std::vector<IntrusivePtr<Match>>& matches : rounds) {
        for (const IntrusivePtr<Match>& match : matches)
            emptied += empty(match->sideA) + empty(match->sideB);
    }
    if (emptied > 0)
        LogLine(LogLevelWarning) << "Tournament: " << emptied << " match sides name no competitor; they are empty";
}

int64_t Tournament::GetRoundTime(int32_t round) const
{
    return Saturate(RoundStart(settings, round));
}

int64_t Tournament::GetGameTime(int32_t round, int32_t game) const
{
    if (game == 0)
        return 0;
    // Games fall on the odd tenths of a round, two tenths apart. In a 24-hour round a tenth is 2.4
    // hours, so game 1 starts 2.4 hours in, game 2 at 7.2 and game 5 at 21.6.
    const int64_t tenth = settings.roundHours * kHourUnits / kTenths;
    return Saturate(RoundStart(settings, round) + Wide { tenth } * (Wide { 2 } * game - 1));
}

IntrusivePtr<Match> Tournament::FindCompetitorMatch(
    int16_t competitor, int32_t& round, int32_t& match, int32_t& side) const
{
    // The outputs are reset first, so all three are -1 whenever null is returned.
    round = match = side = -1;
    if (competitor < 0 || static_cast<size_t>(competitor) >= competitors.size())
        return nullptr;
    // Searches from the latest round back, so the result is the competitor's most recent match.
    // The decrement inside the condition lets the unsigned index reach 0 without wrapping in the
    // body.
    for (size_t r = rounds.size(); r-- > 0;) {
        const std::vector<IntrusivePtr<Match>>& matches = rounds[r];
        for (size_t m = 0; m < matches.size(); ++m) {
            const IntrusivePtr<Match>& found = matches[m];
            if (!found || (found->sideA != competitor && found->sideB != competitor))
                continue;
            round = static_cast<int32_t>(r);
            match = static_cast<int32_t>(m);
            side = found->sideA == competitor ? 0 : 1;
            return found;
        }
    }
    return nullptr;
}

void Tournament::GetOpenMatches(std::vector<IntrusivePtr<Match>>& matches) const
{
    matches.clear();
    if (rounds.empty())
        return;
    // Looks at the last round alone; a match with any result at all no longer counts as open.
    for (const IntrusivePtr<Match>& match : rounds.back()) {
        if (match && !match->HasAnyResult())
            matches.push_back(match);
    }
}
