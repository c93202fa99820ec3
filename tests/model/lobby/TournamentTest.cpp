#include "model/lobby/Tournament.h"
#include "model/world/LocationManager.h"
#include "support/Bytes.h"
#include "support/LobbyWire.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int64_t kStart = 133000000000000000LL;
constexpr int64_t kTournamentHour = Tournament::kHourUnits;
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int32_t kHugeRound = std::numeric_limits<int32_t>::max();

IntrusivePtr<Tournament> Scheduled(int8_t roundHours, int64_t start = kStart)
{
    auto tournament = MakeCounted<Tournament>();
    tournament->settings.roundHours = roundHours;
    tournament->settings.startTime = start;
    return tournament;
}

struct MatchSpec {
    uint8_t timeSlot;
    int16_t sideA;
    uint8_t resultA;
    int16_t sideB;
    uint8_t resultB;
};

// Mode 1: the settings, then six competitors by id and the rounds.
Bytes BracketWire(const std::vector<std::vector<MatchSpec>>& rounds)
{
    Wire wire;
    wire << uint8_t { 1 } << int64_t { 11 } << uint16_t { 3 } << uint16_t { 1 } << uint8_t { 10 } << uint8_t { 15 }
         << uint8_t { 24 } << kStart;
    for (int32_t place = 0; place < 2; ++place)
        wire << int32_t { 0 } << uint8_t { 0 } << uint8_t { 1 } << uint8_t { 0 } << uint16_t { 0xFFFF };
    constexpr uint16_t kCompetitors = 6;
    wire << kCompetitors;
    for (uint16_t index = 0; index < kCompetitors; ++index)
        wire << int64_t { 100 + index } << int16_t { 0 } << uint8_t { 0 };
    wire << static_cast<uint16_t>(rounds.size());
    for (const std::vector<MatchSpec>& matches : rounds) {
        wire << static_cast<uint16_t>(matches.size());
        for (const MatchSpec& m : matches)
            wire << m.timeSlot << m.sideA << m.resultA << m.sideB << m.resultB;
    }
    return wire.Get();
}

class TournamentBracket : public testing::Test {
protected:
    TournamentBracket()
    {
        BaseFile::ShortStringLengths = true;
        // Round 0 played out (competitor 4 without an opponent), round 1 open; competitor 5 plays in none.
        const Bytes bytes = BracketWire({
            { { 3, 0, 4, 1, 1 }, { 5, 2, 1, 3, 4 }, { 0, 4, 4, -1, 0 } },
            { { 2, 0, 0, 3, 0 }, { 6, 4, 0, 9, 0 }, { 1, -7, 0, -1, 0 } },
        });
        IntrusivePtr<MemoryFile> stream = Stream(bytes);
        stream->Seek(0, BaseFile::kSeekBegin);
        EXPECT_TRUE(tournament->Read(*stream));
        EXPECT_EQ(stream->GetPosition(), static_cast<int32_t>(bytes.size()));
    }

    const IntrusivePtr<Match>& At(size_t round, size_t match) const { return tournament->rounds.at(round).at(match); }

    IntrusivePtr<LogCapture> capture { LogCapture::AttachToMainLog() };
    IntrusivePtr<Tournament> tournament { MakeCounted<Tournament>() };
};

TEST(Tournament, RoundsStartOneRoundLengthApartFromTheStart)
{
    const struct {
        int8_t hours;
        int32_t round;
        int64_t time;
    } cases[] = {
        { 24, -3, kStart },
        { 24, 0, kStart },
        { 24, 1, kStart + 24 * kTournamentHour },
        { 24, 2, kStart + 48 * kTournamentHour },
        { 96, 2000000, kStart + 2000000LL * 96 * kTournamentHour },
        { 127, kHugeRound, kMax },
        { -128, kHugeRound, kMin },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Scheduled(c.hours)->GetRoundTime(c.round), c.time) << int32_t { c.hours } << " h, round " << c.round;
}

TEST(Tournament, GameSlotsLieAtTheOddTenthsOfTheirRound)
{
    const struct {
        int8_t hours;
        int32_t round;
        int32_t game;
        int64_t time;
    } cases[] = {
        { 24, 1, 3, kStart + 36 * kTournamentHour },
        { 24, 0, 1, kStart + 24 * kTournamentHour / 10 },
        { 24, 2, 5, kStart + 48 * kTournamentHour + 9 * 24 * kTournamentHour / 10 },
        { 7, 1, 2, kStart + 7 * kTournamentHour + 3 * (7 * kTournamentHour / 10) },
        { 24, 1, 0, 0 },
        { 127, 0, kHugeRound, kMax },
        { 127, kHugeRound, 1, kMax },
        { 24, -kHugeRound, std::numeric_limits<int32_t>::min(), kMin },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Scheduled(c.hours)->GetGameTime(c.round, c.game), c.time)
            << int32_t { c.hours } << " h, round " << c.round << ", game " << c.game;
    }
}

TEST(Tournament, ADecidedMaskHoldsExactlyThreeOfTheFiveSlots)
{
    const struct {
        uint8_t mask;
        bool decided;
    } cases[] = { { 0x07, true }, { 0x15, true }, { 0x1F, false }, { 0x03, false }, { 0xE7, true }, { 0xFF, false },
        { 0x00, false } };
    for (const auto& c : cases)
        EXPECT_EQ(GameMaskIsDecided(c.mask), c.decided) << int32_t { c.mask };
}

TEST(Tournament, AMaskRangeRunsFromItsFirstToItsLastSlot)
{
    const struct {
        uint8_t mask;
        bool any;
        int32_t first;
        int32_t last;
    } cases[] = { { 0x06, true, 2, 3 }, { 0x10, true, 5, 5 }, { 0xFF, true, 1, 5 }, { 0x11, true, 1, 5 },
        { 0xE0, false, -9, -9 }, { 0x00, false, -9, -9 } };
    for (const auto& c : cases) {
        int32_t first = -9;
        int32_t last = -9;
        EXPECT_EQ(GameMaskRange(c.mask, first, last), c.any) << int32_t { c.mask };
        EXPECT_EQ(first, c.first) << int32_t { c.mask };
        EXPECT_EQ(last, c.last) << int32_t { c.mask };
    }
}

TEST(Tournament, LevelsBetweenTheLimitsAreAllowedComparedSigned)
{
    const struct {
        int8_t minLevel;
        int8_t maxLevel;
        int32_t level;
        bool allowed;
    } cases[] = { { 10, 15, 9, false }, { 10, 15, 10, true }, { 10, 15, 15, true }, { 10, 15, 16, false },
        { -5, 3, 0, true }, { -5, 3, 250, false } };
    for (const auto& c : cases) {
        Tournament tournament;
        tournament.settings.minLevel = c.minLevel;
        tournament.settings.maxLevel = c.maxLevel;
        EXPECT_EQ(tournament.IsLevelAllowed(c.level), c.allowed) << c.level;
    }
}

TEST(Tournament, ValidateClampsLevelsHoursAndAreaToWhatTheLowestLevelMayEnter)
{
    const std::string locations = "<locations>"
                                  "<area><id>1</id><setting><settingid>1</settingid></setting></area>"
                                  "<area><id>2</id><requiredlevel_min>5</requiredlevel_min>"
                                  "<setting><settingid>1</settingid></setting></area>"
                                  "<area><id>3</id><requiredlevel_min>30</requiredlevel_min>"
                                  "<setting><settingid>1</settingid></setting></area>"
                                  "</locations>";
    IntrusivePtr<MemoryFile> stream = Stream(Bytes(locations.begin(), locations.end()));
    stream->Seek(0, BaseFile::kSeekBegin);
    LocationManager::Instance()->Load(IntrusivePtr<BaseFile>(stream));
    const struct {
        const char* name;
        TournamentSettings given;
        int8_t minLevel;
        int8_t maxLevel;
        int8_t roundHours;
        uint16_t areaId;
    } cases[] = {
        { "defaults", {}, 10, 15, 24, 1 },
        { "levels 60 and 1", { .minLevel = 60, .maxLevel = 1 }, 50, 50, 24, 1 },
        { "levels 1 and 60", { .minLevel = 1, .maxLevel = 60 }, 3, 50, 24, 1 },
        { "levels 20 and 10", { .minLevel = 20, .maxLevel = 10 }, 20, 20, 24, 1 },
        { "negative levels", { .minLevel = -4, .maxLevel = -1 }, 3, 3, 24, 1 },
        { "round hours 0", { .roundHours = 0 }, 10, 15, 6, 1 },
        { "round hours 127", { .roundHours = 127 }, 10, 15, 96, 1 },
        { "round hours -1", { .roundHours = -1 }, 10, 15, 6, 1 },
        { "area 0", { .areaId = 0 }, 10, 15, 24, 1 },
        { "area open to level 10", { .areaId = 2 }, 10, 15, 24, 2 },
        { "area closed to level 10", { .areaId = 3 }, 10, 15, 24, 1 },
        { "area open to level 30", { .areaId = 3, .minLevel = 30, .maxLevel = 40 }, 30, 40, 24, 3 },
        { "area open only to the unclamped level", { .areaId = 2, .minLevel = 2 }, 3, 15, 24, 1 },
        { "unknown area", { .areaId = 9 }, 10, 15, 24, 1 },
    };
    for (const auto& c : cases) {
        TournamentSettings settings = c.given;
        settings.Validate();
        EXPECT_EQ(settings.minLevel, c.minLevel) << c.name;
        EXPECT_EQ(settings.maxLevel, c.maxLevel) << c.name;
        EXPECT_EQ(settings.roundHours, c.roundHours) << c.name;
        EXPECT_EQ(settings.areaId, c.areaId) << c.name;
    }
}

TEST(Tournament, ValidateClampsBothPrizesTakingTheParametersAsSignedBytes)
{
    const struct {
        int32_t money;
        std::array<uint8_t, 3> parameters;
        int32_t wantMoney;
        std::array<uint8_t, 3> wantParameters;
    } cases[] = {
        { 500, { 5, 7, 9 }, 500, { 5, 7, 9 } },
        { -5, { 11, 16, 51 }, 0, { 10, 15, 50 } },
        { 2000000, { 200, 0, 255 }, 1000000, { 0, 1, 0 } },
        { 1000000, { 0, 15, 50 }, 1000000, { 0, 15, 50 } },
        { 0, { 10, 1, 0 }, 0, { 10, 1, 0 } },
    };
    for (const auto& c : cases) {
        TournamentSettings settings;
        for (TournamentSettings::Prize& prize : settings.prizes)
            prize = { c.money, c.parameters, 7 };
        settings.Validate();
        for (const TournamentSettings::Prize& prize : settings.prizes) {
            EXPECT_EQ(prize.money, c.wantMoney) << c.money;
            EXPECT_EQ(prize.parameters, c.wantParameters) << c.money;
            EXPECT_EQ(prize.value, 7) << c.money;
        }
    }
}

TEST(Tournament, ACompetitorTakesThePlayersIdAndTagOrStaysEmpty)
{
    auto player = MakeCounted<Player>();
    player->id = 77;
    player->SetNick("Amy");
    player->level = 12;
    const Competitor joined(player);
    EXPECT_EQ(joined.id, 77);
    ASSERT_TRUE(joined.tag);
    EXPECT_EQ(joined.tag->nick, "Amy");
    EXPECT_EQ(joined.tag->level, 12);
    EXPECT_EQ(joined.tag->locationState, PlayerTag::kStateInLocation);
    EXPECT_EQ(joined.value, 0);
    EXPECT_EQ(joined.state, 0);

    const Competitor empty;
    EXPECT_EQ(empty.id, 0);
    ASSERT_TRUE(empty.tag);
    EXPECT_TRUE(empty.tag->nick.empty());
}

TEST_F(TournamentBracket, SidesNamingNoCompetitorAreReadAsEmpty)
{
    EXPECT_EQ(At(1, 1)->sideB, -1);
    EXPECT_EQ(At(1, 2)->sideA, -1);
    EXPECT_EQ(At(1, 1)->sideA, 4);
    EXPECT_EQ(At(0, 1)->sideB, 3);
    EXPECT_TRUE(capture->ContainsAtLevel("Tournament: 2 match sides name no competitor; they are empty",
        LogLevelWarning.value));
}

TEST_F(TournamentBracket, ACompetitorsMatchIsFoundInTheLatestRoundItPlays)
{
    const struct {
        int16_t competitor;
        int32_t round;
        int32_t match;
        int32_t side;
    } cases[] = {
        { 0, 1, 0, 0 },
        { 3, 1, 0, 1 },
        { 4, 1, 1, 0 },
        { 1, 0, 0, 1 },
        { 2, 0, 1, 0 },
        { 5, -1, -1, -1 },
        { -1, -1, -1, -1 },
        { 9, -1, -1, -1 },
    };
    for (const auto& c : cases) {
        int32_t round = 7;
        int32_t match = 7;
        int32_t side = 7;
        IntrusivePtr<Match> found = tournament->FindCompetitorMatch(c.competitor, round, match, side);
        EXPECT_EQ(round, c.round) << c.competitor;
        EXPECT_EQ(match, c.match) << c.competitor;
        EXPECT_EQ(side, c.side) << c.competitor;
        EXPECT_EQ(found, c.round < 0 ? nullptr : At(static_cast<size_t>(c.round), static_cast<size_t>(c.match)))
            << c.competitor;
    }
}

TEST_F(TournamentBracket, MatchesTellTheirTimeSlotResultsAndSides)
{
    const struct {
        size_t round;
        size_t match;
        bool timeSlot;
        bool anyResult;
        bool bothSides;
    } cases[] = {
        { 0, 0, true, true, true },
        { 0, 1, true, true, true },
        { 0, 2, false, true, false },
        { 1, 0, true, false, true },
        { 1, 1, false, false, false },
        { 1, 2, true, false, false },
    };
    for (const auto& c : cases) {
        const IntrusivePtr<Match>& match = At(c.round, c.match);
        EXPECT_EQ(match->HasTimeSlot(), c.timeSlot) << c.round << "/" << c.match;
        EXPECT_EQ(match->HasAnyResult(), c.anyResult) << c.round << "/" << c.match;
        EXPECT_EQ(match->HasBothSides(), c.bothSides) << c.round << "/" << c.match;
    }
}

TEST_F(TournamentBracket, OpenMatchesAreTheLastRoundsWithoutAnyResult)
{
    std::vector<IntrusivePtr<Match>> open;
    tournament->GetOpenMatches(open);
    EXPECT_EQ(open, (std::vector<IntrusivePtr<Match>> { At(1, 0), At(1, 1), At(1, 2) }));

    At(1, 1)->resultB = Match::kResultWinner;
    tournament->GetOpenMatches(open);
    EXPECT_EQ(open, (std::vector<IntrusivePtr<Match>> { At(1, 0), At(1, 2) }));

    tournament->rounds.clear();
    tournament->GetOpenMatches(open);
    EXPECT_TRUE(open.empty());
}

}
