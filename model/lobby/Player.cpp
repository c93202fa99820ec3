/*
 * Fills a player's record from the stream, changes it through setters and grades the player from
 * the game counters. Read replaces the streamed fields and leaves the changed mark alone, while
 * the setters raise that mark, some of them only when a value differs. The two grades are not
 * stored: they are worked out from the counters at each call, and the rating grade takes the
 * penalty grade off its own result.
 */
#include "model/lobby/Player.h"

#include "core/util/FileTime.h"
#include "core/util/file/StreamOperators.h"
#include "rules/GameRules.h"

#include <cstddef>

namespace {

// The penalty grades 1..9: the least share of games quit (of the games lost, at least 100) for each.
constexpr std::array<float, 9> kPenaltyThresholds = { 0.05f, 0.10f, 0.15f, 0.20f, 0.30f, 0.40f, 0.50f, 0.60f, 0.70f };
// Up to this many games quit carry no penalty.
constexpr int32_t kQuitsWithoutPenalty = 5;
// Fewer losses are counted as 100, so a few early quits weigh little: 6 quits against 10 losses
// give 0.06, not 0.6.
constexpr int32_t kLeastLossesCounted = 100;

struct RatingStep {
    int32_t games;
    float ratio;
};

// The rating grades 0..19: the games a grade needs and the least share of them won.
constexpr std::array<RatingStep, 20> kRatingSteps = { {
    { 0, 0.0f },
    { 20, 0.0f },
    { 40, 1.0f / 3.0f },
    { 60, 4.0f / 9.0f },
    { 100, 1.0f / 2.0f },
    { 120, 10.0f / 19.0f },
    { 150, 5.0f / 9.0f },
    { 200, 100.0f / 177.0f },
    { 250, 4.0f / 7.0f },
    { 300, 10.0f / 17.0f },
    { 400, 25.0f / 42.0f },
    { 500, 20.0f / 33.0f },
    { 600, 100.0f / 163.0f },
    { 800, 5.0f / 8.0f },
    { 1000, 100.0f / 157.0f },
    { 1500, 20.0f / 31.0f },
    { 2000, 100.0f / 153.0f },
    { 3000, 2.0f / 3.0f },
    { 5000, 20.0f / 29.0f },
    { 10000, 5.0f / 7.0f },
} };

// Counters wrap as the server's own 32-bit counters do.
int32_t WrappingAdd(int32_t value, int32_t delta)
{
    // Signed overflow is undefined in C++, so the sum is made unsigned: 2147483647 plus 1 gives
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(delta));
}

}

Player::Player(int64_t extra, const std::string& nick, bool male)
    : extraValue(extra)
    , flags(male ? kFlagMale : 0)
    , m_nick(nick)
{
    times[kTimeCreated] = GetFileTimeNow(true);
}

void Player::Read(BaseFile& stream)
{
    // Nothing in the stream names the fields, so the order of the reads is the format. A cut
    // stream is not reported here; PlayerItem::Read tests for an overrun afterwards.
    stream >> id;
    // A new storage, so that a holder of the former one does not see its abilities change.
    abilities = MakeCounted<AbilityStorage>();
    abilities->Read(stream);
    for (int64_t& unitId : unitIds)
        stream >> unitId;
    stream >> flags >> locationId >> clanId >> clanRank >> m_nick >> level >> infoMessage >> affiliate >> referrer;
    for (int64_t& time : times)
        stream >> time;
    for (uint16_t& value : shortValues)
        stream >> value;
    for (int32_t& counter : counters)
        stream >> counter;
    awards.Read(stream);
    addresses.Read(stream);
    bool hasExtra = false;
    stream >> hasExtra;
    if (hasExtra)
        stream >> extraValue;
}

int64_t Player::GetCoins(int32_t kind) const
{
    if (kind == 1)
        return counters[kCounterCoins1];
    if (kind == 2)
        return counters[kCounterCoins2];
    // Widened first, as two balances that each fit 32 bits can have a sum that does not.
    return static_cast<int64_t>(counters[kCounterCoins1]) + counters[kCounterCoins2];
}

int32_t Player::FindUnitIndex(int64_t unitId) const
{
    for (size_t slot = 0; slot < kUnitCount; ++slot) {
        // Id 0 is never found, although an unfilled slot holds 0.
        if (unitId != 0 && unitIds[slot] == unitId)
            return static_cast<int32_t>(slot);
    }
    return -1;
}

void Player::SetLocation(uint16_t id)
{
    locationId = id;
    changed = true;
}

void Player::SetFlags(uint16_t value)
{
    flags = value;
    changed = true;
}

void Player::AddFlags(uint16_t value)
{
    flags |= value;
    changed = true;
}

void Player::RemoveFlags(uint16_t value)
{
    flags &= static_cast<uint16_t>(~value);
    changed = true;
}

void Player::SetClanId(uint16_t id)
{
    // Id 0 clears both values even when there was no clan before. Setting the same clan again, 5
    // after 5, keeps them.
    if (id != clanId || id == 0) {
        clanRank = 0;
        awards.counters[kAwardClanCounter] = 0;
    }
    // Compared before clanId is overwritten, or no change would ever be timed.
    if (id != clanId)
        times[kTimeClanChange] = GetFileTimeNow(true);
    clanId = id;
    changed = true;
}

void Player::SetClanRank(uint8_t rank)
{
    if (rank == clanRank)
        return;
    // The clan must be set before the rank: a rank given while clanId is 0 is stored as 0.
    clanRank = clanId == 0 ? 0 : rank;
    changed = true;
}

void Player::SetTableValue(size_t index, int64_t value)
{
    if (index < kTimeCount)
        times[index] = value;
    changed = true;
}

void Player::SetShortValue(size_t index, uint16_t value)
{
    if (index < kShortValueCount)
        shortValues[index] = value;
    changed = true;
}

void Player::AddCounter(size_t index, int32_t delta)
{
    if (delta == 0 || index >= kCounterCount)
        return;
    counters[index] = WrappingAdd(counters[index], delta);
    changed = true;
}

void Player::AddAbility(int32_t type, int16_t delta)
{
    if (delta == 0)
        return;
    abilities->Add(type, delta);
    changed = true;
}

bool Player::AddExperience(int32_t exp)
{
    if (exp <= 0)
        return false;
    counters[kCounterExperience] = WrappingAdd(counters[kCounterExperience], exp);
    changed = true;
    const GameRules* rules = GameRules::Instance();
    const int16_t reached = LevelForExp(counters[kCounterExperience], rules->e_base, rules->e_factor, kMaxLevel);
    // Experience can grow without a new level; the record is then marked changed, but the caller
    // gets false.
    if (reached == level)
        return false;
    level = reached;
    return true;
}

void Player::SetInfoMessage(const std::string& text)
{
    if (text == infoMessage)
        return;
    infoMessage = text;
    changed = true;
}

int32_t Player::GetPenaltyGrade() const
{
    const int32_t quits = counters[kCounterGamesQuit];
    const int32_t lost = counters[kCounterGamesLost];
    // Five quits are free and the sixth counts. With no game lost the grade is 0 whatever the
    // quits.
    if (quits <= kQuitsWithoutPenalty || lost == 0)
        return 0;
    const float ratio = static_cast<float>(quits) / static_cast<float>(std::max(lost, kLeastLossesCounted));
    // Searched from the highest threshold down, so the first that fits is the grade: 30 quits with
    // 50 losses count as 30 / 100 = 0.30, which is grade 5.
    for (size_t grade = kPenaltyThresholds.size(); grade > 0; --grade) {
        if (kPenaltyThresholds[grade - 1] <= ratio)
            return static_cast<int32_t>(grade);
    }
    return 0;
}

int8_t Player::GetRatingGrade() const
{
    const int64_t won = counters[kCounterGamesWon];
    const int64_t total = won + counters[kCounterGamesLost];
    if (total < 1)
        return 0;
    const float ratio = static_cast<float>(won) / static_cast<float>(total);
    int32_t grade = 0;
    // Both columns of the table rise, so the last step met is the highest. 60 won and 60 lost make
    // 120 games and a share of 0.5: step 4 asks for 100 games and 0.5, step 5 for about 0.526, so
    // the grade is 4.
    for (size_t step = 0; step < kRatingSteps.size(); ++step) {
        if (kRatingSteps[step].games > total)
            break;
        if (kRatingSteps[step].ratio <= ratio)
            grade = static_cast<int32_t>(step);
    }
    // With 6 quits beside those 60 losses the penalty grade is 1, and the 4 becomes 3.
    return static_cast<int8_t>(grade - GetPenaltyGrade());
}
