#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"
#include "model/lobby/ClanMedalList.h"
#include "rules/ClanBonusNames.h"
#include "rules/StatBonus.h"
#include "rules/StatManager.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The twenty clan features ("b_" bonuses) with their levels.
// Every method takes a feature index 0..19; outside it they give 0, "" or -1.
class ClanFeatures {
public:
    static constexpr size_t kCount = kClanBonusCount;
    static constexpr size_t kEnclave = 4;
    static constexpr size_t kSatellite = 5;
    static constexpr size_t kTeleport = 6;
    static constexpr size_t kConcentration = 7;
    static constexpr size_t kStunRecovery = 8;
    static constexpr size_t kBlindRecovery = 9;
    static constexpr size_t kPoisonRecovery = 10;
    static constexpr size_t kVampirism = 11;
    static constexpr size_t kRetaliation = 12;
    static constexpr size_t kGainAction = 13;
    static constexpr size_t kGainMovement = 14;
    static constexpr size_t kMarauder = 16;
    // Lowers the price of a try of the storage's slot machine by 2 percent a level.
    static constexpr size_t kNobility = 18;
    static constexpr size_t kExtraMembers = 19;

    // Kinds: no place in a battle, working by itself, used in a battle.
    static constexpr int32_t kKindClanWide = 0;
    static constexpr int32_t kKindPassive = 1;
    static constexpr int32_t kKindBattle = 2;
    // A battle's copy marks a feature its player has too few living units for; it stays so for the battle.
    static constexpr int8_t kLevelUnusable = -2;

    struct Entry {
        // 1 or more owned, 0 not owned, -1 ready to apply, -2 to be discarded.
        int8_t level { 0 };
        int8_t cap { 0 };
    };

    // Cap, then level, of each feature in index order.
    void Read(BaseFile& stream);
    void Clear() { entries = {}; }
    static int32_t GetMaxLevel(size_t index);
    static int32_t GetKind(size_t index);
    // The living units a battle feature needs.
    static int32_t GetRequiredUnits(size_t index);
    // The level as held, 0 outside the table.
    int8_t GetLevel(size_t index) const { return index < kCount ? entries[index].level : int8_t { 0 }; }
    // The action points that using the feature costs; 0 while it is not owned.
    int16_t GetBonus(size_t index) const;
    // Features of the kind whose level is not 0, in index order.
    void CollectActive(int32_t kind, std::vector<int16_t>& list) const;
    static std::string FormatTitle(size_t index, bool highlighted);
    // Some feature but the extra members is below its cap, its maximum level and the limit.
    bool CanRaiseAny(int32_t limit) const;
    static int32_t FindByName(const std::string& name);
    static std::string FormatIcon(size_t index, bool large);
    // The icon with the discard or apply overlay the state asks for.
    std::string FormatButton(size_t index, bool large) const;
    // What the current level does; empty while not owned.
    std::string FormatEffect(size_t index) const;
    std::string FormatHint(size_t index) const;

    std::array<Entry, kCount> entries {};
};

// The full data of one clan.
class ClanData : public Object {
public:
    static constexpr size_t kStatCount = 8;
    static constexpr size_t kWeeklyCount = 5;
    static constexpr size_t kDateCount = 3;
    static constexpr size_t kStatBoughtMembers = 7;

    ClanData() = default;
    // A clan made locally, created and changed now.
    ClanData(uint16_t clanId, int64_t leader, const std::string& clanName);

    // The short form keeps the leader, description and medals; false for a short stream.
    bool Read(BaseFile& stream);

    uint16_t GetId() const { return id; }
    int64_t GetLeaderId() const { return leaderId; }
    int32_t GetMaxMembers() const;
    // Statistic 0..7; 0 outside.
    uint16_t GetStat(size_t index) const { return index < kStatCount ? stats[index] : uint16_t { 0 }; }
    std::string GetDescription() const { return description; }
    int32_t GetEnlargePrice() const;
    // Date 0..2; marks the record changed when the date differs. Other indexes change nothing.
    void SetDate(size_t index, int64_t value);

    IntrusivePtr<ClanMedalList> medals { MakeCounted<ClanMedalList>() };
    bool changed { false };
    IntrusivePtr<StatManager> statManager { MakeCounted<StatManager>(StatManager::kOwnerClan) };
    StatBonus bonus;
    ClanFeatures features;
    uint16_t id { 0 };
    int64_t leaderId { 0 };
    int8_t flag { 0 };
    std::string name;
    std::string description;
    std::array<uint16_t, kStatCount> stats {};
    std::array<uint32_t, kWeeklyCount> weekly {};
    // Server file times: created, blockpost attacked, members changed.
    std::array<int64_t, kDateCount> dates {};
};
