#pragma once

#include "core/object/BaseCounted.h"
#include "core/util/file/BaseFile.h"
#include "model/lobby/AwardCounters.h"
#include "model/lobby/PlayerAddressLog.h"
#include "rules/AbilityStorage.h"

#include <array>
#include <cstdint>
#include <string>

// The full record of a player.
class Player : public Object {
public:
    static constexpr uint16_t kFlagBanned = 0x0001;
    static constexpr uint16_t kFlagSilenced = 0x0002;
    static constexpr uint16_t kFlagDeserter = 0x0004;
    // Moderator levels 1, 2 and 3.
    static constexpr uint16_t kFlagHelper = 0x0008;
    static constexpr uint16_t kFlagModerator = 0x0040;
    static constexpr uint16_t kFlagAdministrator = 0x0080;
    static constexpr uint16_t kFlagStatsVisible = 0x0010;
    static constexpr uint16_t kFlagDonater = 0x0020;
    static constexpr uint16_t kFlagAwardsHidden = 0x0100;
    static constexpr uint16_t kFlagInvisible = 0x0400;
    // A ban that ended long ago still reads as forever.
    static constexpr uint16_t kFlagLongBan = 0x0800;
    static constexpr uint16_t kFlagKeepsMarkup = kFlagAdministrator;
    // The player's shop is locked.
    static constexpr uint16_t kFlagShopLocked = 0x1000;
    // Moderator, helper or administrator: any of these bits.
    static constexpr uint16_t kFlagsStaff = 0x00C8;
    static constexpr uint16_t kFlagMale = 0x8000;
    static constexpr size_t kTimeCount = 8;
    static constexpr size_t kTimeBanEnd = 0;
    static constexpr size_t kTimeSilenceEnd = 1;
    // The last moment the player came online or went offline.
    static constexpr size_t kTimeLastSeen = 2;
    static constexpr size_t kTimeDeserterEnd = 4;
    static constexpr size_t kTimeCreated = 5;
    static constexpr size_t kTimeClanChange = 6;
    static constexpr size_t kShortValueCount = 6;
    // The two quit punishment numbers.
    static constexpr size_t kShortQuitPunishment1 = 0;
    static constexpr size_t kShortQuitPunishment2 = 1;
    // 0 while the tutorial is not done.
    static constexpr size_t kShortTutorialProgress = 2;
    static constexpr size_t kShortRandomBattleCost = 3;
    static constexpr size_t kCounterCount = 13;
    static constexpr size_t kCounterExperience = 0;
    static constexpr size_t kCounterUnitsKilled = 1;
    static constexpr size_t kCounterUnitsLost = 2;
    static constexpr size_t kCounterDamageGiven = 3;
    static constexpr size_t kCounterDamageTaken = 4;
    static constexpr size_t kCounterGamesWon = 5;
    static constexpr size_t kCounterGamesLost = 6;
    static constexpr size_t kCounterGamesQuit = 7;
    static constexpr size_t kCounterCoins1 = 9;
    static constexpr size_t kCounterCoins2 = 10;
    static constexpr size_t kCounterReferral1 = 11;
    static constexpr size_t kCounterReferral2 = 12;
    static constexpr size_t kUnitCount = 3;
    // The award counter of clan work, which a change of clan starts again.
    static constexpr size_t kAwardClanCounter = 7;
    // Experience raises the level no further.
    static constexpr int16_t kMaxLevel = 50;
    // The highest privilege bit also turns on the diagnostic lines of item hints.
    static constexpr uint16_t kFlagDiagnostics = kFlagKeepsMarkup;
    // The same bit lets a player judge tournament matches.
    static constexpr uint16_t kFlagTournamentJudge = kFlagKeepsMarkup;
    // And it gives every clan's tools.
    static constexpr uint16_t kFlagClanAdministrator = kFlagKeepsMarkup;
    // And the market's test payment.
    static constexpr uint16_t kFlagDebugPayment = kFlagKeepsMarkup;
    // And it marks the highest moderator level, which may edit another player's units.
    static constexpr uint16_t kFlagTopModerator = kFlagKeepsMarkup;

    // Level 1, created now on the local clock, male unless told otherwise.
    explicit Player(int64_t extra = 0, const std::string& nick = std::string(), bool male = true);

    // The wire form; every streamed field is replaced (the extra value only when it is present).
    void Read(BaseFile& stream);

    const std::string& GetNick() const { return m_nick; }
    void SetNick(const std::string& nick) { m_nick = nick; }
    std::string GetInfoMessage() const { return infoMessage; }
    // Kind 1 and 2 the coins of that kind, any other kind their sum.
    int64_t GetCoins(int32_t kind) const;
    // The unit slot holding the id, or -1.
    int32_t FindUnitIndex(int64_t unitId) const;
    // 0 to 9, from the share of games quit.
    int32_t GetPenaltyGrade() const;
    // The grade of games won and played, less the penalty grade; may be negative.
    int8_t GetRatingGrade() const;

    // Setters of the own player's record; each marks it changed.
    void SetLocation(uint16_t id);
    void SetFlags(uint16_t value);
    void AddFlags(uint16_t value);
    void RemoveFlags(uint16_t value);
    // Leaving or changing the clan clears the rank and the clan award counter; a change is timed.
    void SetClanId(uint16_t id);
    // Always 0 without a clan.
    void SetClanRank(uint8_t rank);
    // An index outside the table changes nothing, here and in the other indexed setters.
    void SetTableValue(size_t index, int64_t value);
    void SetShortValue(size_t index, uint16_t value);
    void AddCounter(size_t index, int32_t delta);
    void AddAbility(int32_t type, int16_t delta);
    // True when the level changed.
    bool AddExperience(int32_t exp);
    void SetInfoMessage(const std::string& text);

    int64_t extraValue { 0 };
    int64_t id { 0 };
    std::array<int64_t, kUnitCount> unitIds {};
    int16_t level { 1 };
    std::string affiliate;
    std::string referrer;
    uint16_t flags { 0 };
    uint16_t locationId { 0 };
    uint16_t clanId { 0 };
    uint8_t clanRank { 0 };
    std::string infoMessage;
    // Server file times; entry 1 is the end of a chat silence, 4 of the deserter penalty.
    std::array<int64_t, kTimeCount> times {};
    std::array<uint16_t, kShortValueCount> shortValues {};
    std::array<int32_t, kCounterCount> counters {};
    IntrusivePtr<AbilityStorage> abilities { MakeCounted<AbilityStorage>() };
    AwardCounters awards;
    PlayerAddressLog addresses;
    // Filled only for another player's profile.
    int8_t accountFlags { 0 };
    uint8_t country { 0 };
    std::array<int8_t, 2> attackCharges {};
    // Local file time.
    int64_t randomBattleTime { 0 };
    bool changed { false };

private:
    std::string m_nick;
};
