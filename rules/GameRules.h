#pragma once

#include "core/object/Singleton.h"
#include "core/util/NumberParsing.h"
#include "core/util/file/BaseFile.h"
#include "core/util/xml/XMLElement.h"

#include <array>
#include <cstdint>
#include <string>

struct StatBonus;

inline constexpr int32_t kSkillCount = 12;

inline bool IsSkill(int32_t skill)
{
    return skill >= 0 && skill < kSkillCount;
}
inline constexpr int32_t kSkillActionCount = 9;
inline constexpr int32_t kMaxLevel = 100;

// Indexed by skill: the index that stat bonuses, perks, items and weapon values use.
extern const std::array<const char*, kSkillCount> SkillNames;
// Indexed by skill action.
extern const std::array<const char*, kSkillActionCount> SkillActionNames;

// The experience that reaches the level, in single precision as the server counts it; 0 below level 2.
int32_t ExpForLevel(int16_t level, int32_t base, float factor);
// The highest level from 1 to the maximum whose experience the amount reaches.
int16_t LevelForExp(int32_t exp, int32_t base, float factor, int16_t maxLevel);

// The gains of one level.
struct LevelEntry {
    int32_t hp { 0 };
    int32_t force { 0 };
    int16_t perc { 0 };
    int16_t skill { 0 };
};

// The rules preset: the numbers the client needs for its displays and its checks before sending.
// Read once, from data/preset/skillactions.xml; read-only afterwards.
class GameRules {
public:
    static constexpr const char* kFileName = "data/preset/skillactions.xml";

    GameRules();
    // Reads the preset from the stream instead of the file.
    explicit GameRules(const IntrusivePtr<BaseFile>& stream);
    virtual ~GameRules() = default;

    static GameRules* Instance() { return Singleton<GameRules>::Instance(); }

    // 0 for an index outside the tables.
    float GetSkillActionFactor(int32_t skill, int32_t action) const;
    int16_t GetEnabledFromLevel(int32_t skill) const;
    // All zeros for a level outside the table.
    LevelEntry GetLevelEntry(int32_t level) const;

    int32_t GetSkillPoints(int32_t skill, const StatBonus* bonus) const;
    float GetSkillActionValue(int32_t action, int32_t skill, const StatBonus* bonus) const;
    // The most points the skill may hold at the level: 2 a level from its first level on, at most 100.
    int16_t GetSkillPercent(int32_t skill, int32_t level) const;
    // The gains of levels 2 to the level, or of the level alone; levels above 100 repeat row 100.
    void SumLevelTable(LevelEntry& out, int32_t level, bool cumulative) const;
    // The perk and skill points of that one level; 0 below level 2.
    int16_t PerkPointsAtLevel(int16_t level) const;
    int16_t SkillPointsAtLevel(int16_t level) const;
    // The points of levels 2 to the level, kept in 16 bits.
    int16_t TotalPerkPoints(int16_t level) const;
    int16_t TotalSkillPoints(int16_t level) const;
    std::string BuildSkillText(int32_t skill, const StatBonus* bonus, bool generic) const;

    int32_t version { 0 };
    int32_t e_base { 1200 };
    float e_factor { 1.3f };
    int32_t clan_e_base { 20000 };
    float clan_e_factor { 0.8f };
    bool gambleenabled { false };
    int16_t gamblecostbase { 50 };
    float gamblecostlevelfactor { 3.0f };
    float gamblecostrankfactor { 4.0f };
    float gamblechanceincrease { 0.2f };
    float gamblechancedecrease { 0.1f };
    // Server durations: 100-nanosecond units.
    int64_t market_duration_selling { 6'048'000'000'000 };
    int64_t market_duration_buying { 216'000'000'000 };
    int64_t market_duration_auction_buying { 432'000'000'000 };
    int64_t market_duration_auction_bidding { 432'000'000'000 };
    int32_t market_tax { 100 };
    int32_t market_minlevel { 3 };
    int32_t attack_tax1 { 200 };
    int32_t attack_tax2 { 100 };

private:
    void Load(const IntrusivePtr<BaseFile>& stream);
    LevelEntry SumOfLevels(int32_t level, bool cumulative) const;
    bool ReadScalar(const std::string& name, const XMLElement& element);
    bool ReadLevel(const std::string& name, const XMLElement& element);
    bool ReadSkill(const std::string& name, const XMLElement& element);

    std::array<std::array<float, kSkillActionCount>, kSkillCount> m_factors {};
    std::array<int16_t, kSkillCount> m_enabledfromlevel {};
    std::array<LevelEntry, kMaxLevel + 1> m_levels {};
};
