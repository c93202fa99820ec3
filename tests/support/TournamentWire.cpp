/*
 * Encodes tournament specs as message bytes, field by field in a fixed order that must match the
 * reader's. Constants carry explicit integer types because the stream operator is chosen by type.
 * A flag or a count goes ahead of optional tags and lists, so that a reader knows what follows.
 */
#include "support/TournamentWire.h"

#include "support/LobbyWire.h"

namespace {

Bytes ShortTag(const std::string& nick)
{
    return Concat({ WireText(nick), { 20, 0, 0, 0, 0, 0 } });
}

}

Bytes BracketWire(const BracketSpec& spec)
{
    Wire wire;
    wire << spec.open << uint8_t { 2 } << int64_t { 11 } << spec.flags << uint16_t { 1 } << uint8_t { 10 }
         << uint8_t { 15 } << spec.roundHours << spec.startTime;
    for (int16_t place : { spec.firstPlace, spec.secondPlace })
        wire << int32_t { 100 } << uint8_t { 1 } << uint8_t { 2 } << uint8_t { 3 } << place;
    for (int16_t place : { spec.firstPlace, spec.secondPlace }) {
        // A place is an index into the competitors: with eight of them 0 to 7 are known, while -1
        // or 8 writes a false flag and no tag.
        const bool known = place >= 0 && static_cast<size_t>(place) < spec.competitors.size();
        wire << known;
        if (known)
            wire << ShortTag(spec.competitors[static_cast<size_t>(place)].nick);
    }
    const auto count = static_cast<int16_t>(spec.competitors.size());
    wire << count << count << static_cast<uint8_t>(spec.rounds.size()) << int16_t { 0 } << int16_t { 0 };
    wire << static_cast<uint16_t>(spec.competitors.size());
    for (const BracketCompetitor& competitor : spec.competitors)
        wire << competitor.value << uint8_t { 0 } << ShortTag(competitor.nick);
    wire << static_cast<uint16_t>(spec.rounds.size());
    // Each round has its own length in front, since rounds shrink towards the final.
    for (const std::vector<BracketMatch>& round : spec.rounds) {
        wire << static_cast<uint16_t>(round.size());
        for (const BracketMatch& match : round)
            wire << match.timeSlot << match.sideA << match.resultA << match.sideB << match.resultB;
    }
    wire << uint8_t { 0 } << uint8_t { 0 };
    return wire.Get();
}

BracketSpec EightPlayerBracket()
{
    BracketSpec spec;
    for (const char* nick : { "Ash", "Bree", "Cole", "Dace", "Eve", "Finn", "Gus", "Hal" })
        spec.competitors.push_back({ nick, 0 });
    // Sides are indexes into the nicks above: { 1, 0, 4, 1, 1 } is slot 1, Ash with result 4
    // against Bree with 1. The higher results put 0, 3, 4 and 7 into the second round; -1 in the
    // final is a side not yet decided.
    spec.rounds = {
        { { 1, 0, 4, 1, 1 }, { 2, 2, 2, 3, 4 }, { 1, 4, 4, 5, 3 }, { 3, 6, 1, 7, 4 } },
        { { 2, 0, 4, 3, 1 }, { 4, 4, 0, 7, 0 } },
        { { 3, 0, 0, -1, 0 } },
    };
    return spec;
}

Bytes TournamentInfoWire(const TournamentInfoSpec& spec)
{
    Wire wire;
    // The second byte is the mode, 0 here and 2 in BracketWire.
    wire << uint8_t { 0 } << uint8_t { 0 } << int64_t { 11 } << spec.flags << spec.areaId << spec.minLevel
         << spec.maxLevel << spec.roundHours << spec.startTime;
    for (const TournamentInfoSpec::Prize& prize : spec.prizes)
        wire << prize.money << prize.parameters[0] << prize.parameters[1] << prize.parameters[2] << uint16_t { 0 };
    for (const std::string& nick : spec.places) {
        wire << !nick.empty();
        if (!nick.empty())
            wire << ShortTag(nick);
    }
    wire << spec.registered << spec.competitors << spec.round << spec.matchCounts[0] << spec.matchCounts[1];
    wire << spec.state << spec.matchRound;
    // Only state 3 carries the own match; in other states these spec fields are ignored and the
    // message ends before them.
    if (spec.state == 3)
        wire << spec.gameMask << spec.battleTime << ShortTag(spec.opponent);
    return wire.Get();
}
