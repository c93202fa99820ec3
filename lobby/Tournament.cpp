/*
 * Moves tournament data between the stream and memory. A tournament message starts with a mode
 * byte and the settings; the mode then decides whether the progress, the bracket or both follow.
 * The player's own match state is a separate message with its own read. Reads go on to the end and
 * report a short stream through the overrun test, so a false result can leave partly filled data.
 */
#include "lobby/Tournament.h"

#include "core/util/file/StreamOperators.h"

namespace {

constexpr uint8_t kModeProgress = 0;
constexpr uint8_t kModeIds = 1;
constexpr uint8_t kModeTags = 2;

}

void TournamentSettings::Read(BaseFile& stream)
{
    Reset();
    stream >> id >> flags >> areaId >> minLevel >> maxLevel >> roundHours >> startTime;
    for (Prize& prize : prizes)
        stream >> prize.money >> prize.parameters[0] >> prize.parameters[1] >> prize.parameters[2] >> prize.value;
}

void TournamentSettings::Write(BaseFile& stream) const
{
    // The order and the field widths must match Read, which takes the same sequence back.
    stream << id << flags << areaId << minLevel << maxLevel << roundHours << startTime;
    for (const Prize& prize : prizes)
        stream << prize.money << prize.parameters[0] << prize.parameters[1] << prize.parameters[2] << prize.value;
}

bool TournamentMatchState::Read(BaseFile& stream)
{
    stream >> state >> round;
    // Other states end after the round; mask, time and opponent then keep their former values.
    if (state == kStateMatch) {
        stream >> gameMask >> battleTime;
        opponent = MakeCounted<PlayerTag>();
        opponent->Read(stream, true);
    }
    return !stream.HasOverrun();
}

bool Tournament::Read(BaseFile& stream)
{
    uint8_t mode = 0;
    stream >> mode;
    settings.Read(stream);
    // Mode 0 brings the progress, mode 1 the bracket with ids, mode 2 both, with tags in place of
    // the ids.
    if (mode != kModeIds)
        ReadProgress(stream);
    if (mode != kModeProgress)
        ReadBracket(stream, mode);
    return !stream.HasOverrun();
}

void Tournament::ReadProgress(BaseFile& stream)
{
    for (IntrusivePtr<PlayerTag>& place : progress.places) {
        // A place without a tag sends just this mark and no tag bytes.
        bool present = false;
        stream >> present;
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
        // The reference holds because rounds does not grow again until this round's matches are
        // read.
        std::vector<IntrusivePtr<Match>>& matches = rounds.emplace_back();
        uint16_t matchCount = 0;
        stream >> matchCount;
        for (uint16_t index = 0; index < matchCount && !stream.HasOverrun(); ++index) {
            auto match = MakeCounted<Match>();
            stream >> match->result >> match->sideA >> match->maskA >> match->sideB >> match->maskB;
            matches.push_back(match);
        }
    }
}
