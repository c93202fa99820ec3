/*
 * Loads the rules preset and answers questions about levels, skills and experience from it. Load
 * sends each child of the top element to the award manager or tries it as a scalar, a level row
 * and a skill, in that order. Scalars land in public fields through a table of member pointers;
 * level rows and skill factors go to private arrays that the const getters read with range checks.
 * Level gains are summed from the rows on each call, while the experience functions are free and
 * take their base and factor from the caller. BuildSkillText joins factors and points into display
 * lines.
 */
#include "rules/GameRules.h"

#include "core/log/LogLine.h"
#include "core/util/MathHelpers.h"
#include "core/util/TextConversion.h"
#include "core/util/file/File.h"
#include "core/util/xml/XMLLoader.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "rules/AwardManager.h"
#include "rules/StatBonus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

// The position is the skill index used by the factor and level arrays, and the preset tag is
// "skill_" plus the name. Reordering would attach the preset's values to other indexes.
const std::array<const char*, kSkillCount> SkillNames = { "melee", "pistol", "shotgun", "submachinegun",
    "assaultrifle", "sniperrifle", "grenade", "rocketlauncher", "heavygun", "energy", "trap", "medikit" };

// The names are both the tags inside a skill element and the endings of the language keys in
// BuildSkillText. The order must stay in step with kShownAsPercent.
const std::array<const char*, kSkillActionCount> SkillActionNames = { "accuracy", "dispersion", "mindamagepercent",
    "maxdamagepercent", "distance_min", "distance_max", "critical_chance", "critical_power", "power" };

namespace {

constexpr const char* kTopElement = "skills";
constexpr const char* kAwardsElement = "awards";
constexpr const char* kLevelPrefix = "level";
constexpr const char* kSkillPrefix = "skill_";
constexpr const char* kEnabledFromLevel = "enabledfromlevel";
// One hour is 3600 seconds of 10,000,000 units of 100 nanoseconds each.
constexpr int64_t kDurationUnitsPerHour = 36'000'000'000;
constexpr int32_t kFirstLevel = 2;
constexpr int32_t kMaxSkillPercent = 100;
constexpr float kPercentScale = 100.0f;
constexpr float kFactorEpsilon = 0.00001f;

// Actions whose values are shown as percentages.
constexpr std::array<bool, kSkillActionCount> kShownAsPercent = { true, false, true, true, false, false, true, true,
    true };

using Field = std::variant<int32_t GameRules::*, int16_t GameRules::*, bool GameRules::*, float GameRules::*,
    int64_t GameRules::*>;

// Ties a preset tag to the field it fills. A field of a new type also needs an alternative in
// Field and an Assign overload, since the type of the member selects the conversion.
struct ScalarKey {
    const char* name;
    Field field;
};

// Tags missing from the preset leave the defaults in the class. The four market durations are
// 64-bit fields and are therefore read as hours: "168" gives 6,048,000,000,000.
const ScalarKey kScalarKeys[] = {
    { "version", &GameRules::version },
    { "gambleenabled", &GameRules::gambleenabled },
    { "gamblecostbase", &GameRules::gamblecostbase },
    { "gamblecostlevelfactor", &GameRules::gamblecostlevelfactor },
    { "gamblecostrankfactor", &GameRules::gamblecostrankfactor },
    { "gamblechanceincrease", &GameRules::gamblechanceincrease },
    { "gamblechancedecrease", &GameRules::gamblechancedecrease },
    { "e_base", &GameRules::e_base },
    { "e_factor", &GameRules::e_factor },
    { "clan_e_base", &GameRules::clan_e_base },
    { "clan_e_factor", &GameRules::clan_e_factor },
    { "market_duration_selling", &GameRules::market_duration_selling },
    { "market_duration_buying", &GameRules::market_duration_buying },
    { "market_duration_auction_bidding", &GameRules::market_duration_auction_bidding },
    { "market_duration_auction_buying", &GameRules::market_duration_auction_buying },
    { "attack_tax1", &GameRules::attack_tax1 },
    { "attack_tax2", &GameRules::attack_tax2 },
    { "market_tax", &GameRules::market_tax },
    { "market_minlevel", &GameRules::market_minlevel },
};

void Assign(int32_t& field, const std::string& text)
{
    field = StringToInt(text);
}

void Assign(int16_t& field, const std::string& text)
{
    field = StringToShort(text);
}

void Assign(bool& field, const std::string& text)
{
    field = ToBool(text);
}

void Assign(float& field, const std::string& text)
{
    field = ParseFloat(text);
}

// Whole hours to server duration units; hours beyond what 64 bits can hold stop at the largest duration.
void Assign(int64_t& field, const std::string& text)
{
    int64_t hours = StringToInt64(text);
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / kDurationUnitsPerHour;
    // Clamping before the multiplication keeps the product within 64 bits, as signed overflow
    // would be undefined. The limit is 256,204,778 hours either way.
    field = std::clamp(hours, -kLimit, kLimit) * kDurationUnitsPerHour;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The level of "level2" .. "level100"; 0 for any other name.
int32_t LevelOfName(const std::string& name)
{
    if (!name.starts_with(kLevelPrefix))
        return 0;
    std::string_view digits = std::string_view(name).substr(std::char_traits<char>::length(kLevelPrefix));
    // Three digits at most keep the number below 1000, so it can't overflow, and a leading zero is
    // refused so that "level07" doesn't name the same row as "level7".
    if (digits.empty() || digits.size() > 3 || digits[0] == '0')
        return 0;
    int32_t level = 0;
    for (char c : digits) {
        if (!IsDigit(c))
            return 0;
        level = level * 10 + (c - '0');
    }
    // Level 1 is refused too: gains start at level 2, so rows 0 and 1 stay zero.
    return level >= kFirstLevel && level <= kMaxLevel ? level : 0;
}

// Compares exactly and returns the position, or -1 when no name fits.
int32_t FindName(const auto& names, const std::string& name)
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (name == names[i])
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Adds the row times times, each field wrapping in its own width as repeated additions would.
void AddRow(LevelEntry& out, const LevelEntry& row, uint32_t times)
{
    // Unsigned arithmetic wraps where signed overflow would be undefined, and the casts keep the
    // low bits. A perc of 1 added 70000 times to 0 leaves 4464, which is 70000 - 65536.
    out.hp = static_cast<int32_t>(static_cast<uint32_t>(out.hp) + static_cast<uint32_t>(row.hp) * times);
    out.force = static_cast<int32_t>(static_cast<uint32_t>(out.force) + static_cast<uint32_t>(row.force) * times);
    out.perc = static_cast<int16_t>(static_cast<uint32_t>(out.perc) + static_cast<uint32_t>(row.perc) * times);
    out.skill = static_cast<int16_t>(static_cast<uint32_t>(out.skill) + static_cast<uint32_t>(row.skill) * times);
}

}

GameRules::GameRules()
{
    Load(IntrusivePtr<BaseFile>(MakeCounted<File>(kFileName, File::kModeRead)));
}

GameRules::GameRules(const IntrusivePtr<BaseFile>& stream)
{
    Load(stream);
}

void GameRules::Load(const IntrusivePtr<BaseFile>& stream)
{
    // Done before parsing, so a skill without an "enabledfromlevel" tag, or a corrupt preset,
    // leaves the skill open from level 1.
    m_enabledfromlevel.fill(1);
    XMLLoader loader(stream);
    IntrusivePtr<XMLElement> root = loader.Execute();
    // The empty test has to come before front(), which needs at least one child. Only the first
    // child is examined as the top element.
    if (!root || root->children.empty() || root->children.front().first != kTopElement) {
        LogLine(LogLevelError) << "Skill preset is corrupt.";
        return;
    }
    for (const XMLElement::Child& child : root->children.front().second->children) {
        if (child.first == kAwardsElement) {
            // Awards go to the shared manager, so building another GameRules from a stream also
            // changes the award settings seen everywhere.
            AwardManager::Instance()->Parse(child.second);
            continue;
        }
        // The readers return false for a name that isn't theirs, which passes it on to the next
        // one. An element that none of them knows is skipped.
        if (!ReadScalar(child.first, *child.second) && !ReadLevel(child.first, *child.second))
            ReadSkill(child.first, *child.second);
    }
}

bool GameRules::ReadScalar(const std::string& name, const XMLElement& element)
{
    for (const ScalarKey& key : kScalarKeys) {
        if (name != key.name)
            continue;
        // The visit unpacks the member pointer, and the field's type then picks the Assign
        // overload.
        std::visit([&](auto member) { Assign(this->*member, element.text); }, key.field);
        return true;
    }
    return false;
}

bool GameRules::ReadLevel(const std::string& name, const XMLElement& element)
{
    int32_t level = LevelOfName(name);
    if (level == 0)
        return false;
    // The index is within the array, as LevelOfName gives 2 to 100 for a match. Tags absent from
    // the element keep the row's present values.
    LevelEntry& row = m_levels[level];
    for (const XMLElement::Child& child : element.children) {
        const std::string& text = child.second->text;
        if (child.first == "hp")
            row.hp = StringToInt(text);
        else if (child.first == "force")
            row.force = StringToInt(text);
        else if (child.first == "perc")
            row.perc = StringToShort(text);
        else if (child.first == "skill")
            row.skill = StringToShort(text);
    }
    return true;
}

bool GameRules::ReadSkill(const std::string& name, const XMLElement& element)
{
    if (!name.starts_with(kSkillPrefix))
        return false;
    int32_t skill = FindName(SkillNames, name.substr(std::char_traits<char>::length(kSkillPrefix)));
    if (skill < 0)
        return false;
    for (const XMLElement::Child& child : element.children) {
        if (child.first == kEnabledFromLevel) {
            m_enabledfromlevel[skill] = StringToShort(child.second->text);
            continue;
        }
        // Unknown tags give -1 and are skipped, so the array is indexed with known actions alone.
        int32_t action = FindName(SkillActionNames, child.first);
        if (action >= 0)
            m_factors[skill][action] = ParseFloat(child.second->text);
    }
    return true;
}

float GameRules::GetSkillActionFactor(int32_t skill, int32_t action) const
{
    if (!IsSkill(skill) || action < 0 || action >= kSkillActionCount)
        return 0.0f;
    return m_factors[skill][action];
}

int16_t GameRules::GetEnabledFromLevel(int32_t skill) const
{
    return IsSkill(skill) ? m_enabledfromlevel[skill] : 0;
}

LevelEntry GameRules::GetLevelEntry(int32_t level) const
{
    if (level < 0 || level > kMaxLevel)
        return LevelEntry();
    return m_levels[level];
}

int32_t GameRules::GetSkillPoints(int32_t skill, const StatBonus* bonus) const
{
    if (!bonus || !IsSkill(skill))
        return 0;
    // Negative points count as none, so a penalty never turns an action value around.
    return std::max<int32_t>(bonus->skills[skill], 0);
}

// Points times factor: 40 points at a factor of 0.5 give 20. A missing bonus or a bad index makes
// it 0 through the two getters.
float GameRules::GetSkillActionValue(int32_t action, int32_t skill, const StatBonus* bonus) const
{
    return static_cast<float>(GetSkillPoints(skill, bonus)) * GetSkillActionFactor(skill, action);
}

int16_t GameRules::GetSkillPercent(int32_t skill, int32_t level) const
{
    if (!IsSkill(skill))
        return 0;
    // Counts the skill's first level as one: enabled from 5, level 5 gives 1 and so 2 points,
    // level 54 gives 50 and so 100, and level 60 is cut from 112 to 100. Below the first level the
    // result is 0. The 64-bit subtraction can't overflow.
    auto levels = static_cast<int16_t>(static_cast<int64_t>(level) - m_enabledfromlevel[skill] + 1);
    if (levels < 0)
        return 0;
    auto points = static_cast<int16_t>(2 * levels);
    if (points < 0)
        return 0;
    return std::min<int16_t>(points, kMaxSkillPercent);
}

void GameRules::SumLevelTable(LevelEntry& out, int32_t level, bool cumulative) const
{
    // Cleared first, so the caller's old contents don't add to the sum.
    out = LevelEntry();
    if (level < kFirstLevel)
        return;
    if (!cumulative) {
        // A single level above the table uses the last row, so level 150 gives the gains of row
        // 100.
        AddRow(out, m_levels[std::min(level, kMaxLevel)], 1);
        return;
    }
    for (int32_t i = kFirstLevel; i <= std::min(level, kMaxLevel); ++i)
        AddRow(out, m_levels[i], 1);
    // The levels past the table are added in one multiplication, not a loop, so a huge level costs
    // no more time. Level 103 cumulative is rows 2 to 100 plus three times row 100.
    if (level > kMaxLevel)
        AddRow(out, m_levels[kMaxLevel], static_cast<uint32_t>(level - kMaxLevel));
}

LevelEntry GameRules::SumOfLevels(int32_t level, bool cumulative) const
{
    LevelEntry gains;
    SumLevelTable(gains, level, cumulative);
    return gains;
}

// This and the three methods below differ in the field they take and in whether the sum is
// cumulative.
int16_t GameRules::PerkPointsAtLevel(int16_t level) const
{
    return SumOfLevels(level, false).perc;
}

int16_t GameRules::SkillPointsAtLevel(int16_t level) const
{
    return SumOfLevels(level, false).skill;
}

int16_t GameRules::TotalPerkPoints(int16_t level) const
{
    return SumOfLevels(level, true).perc;
}

int16_t GameRules::TotalSkillPoints(int16_t level) const
{
    return SumOfLevels(level, true).skill;
}

int32_t ExpForLevel(int16_t level, int32_t base, float factor)
{
    if (level < kFirstLevel)
        return 0;
    constexpr float kHalf = 0.5f;
    // With base 1200 and factor 1.3, level 2 has growth 1 and needs 1200, level 3 has 1.65 and
    // needs 1.65 * 2400 = 3960, and level 4 has 2.3 and needs 8280. The steps are kept in single
    // precision, where another grouping could round differently.
    const float growth = static_cast<float>(level - 2) * factor * kHalf + 1.0f;
    const float p = growth * (static_cast<float>(level - 1) * static_cast<float>(base));
    // Adding a half before the floor rounds to the nearest whole number.
    const float rounded = std::floor(p + kHalf);
    // A rules file may ask for more than 32 bits hold.
    return SaturatingInt(rounded);
}

// Walks up from level 1 and stops at the first level that costs too much, which relies on costs
// that don't fall as levels rise. With base 1200 and factor 1.3, 5000 experience covers 3960 but
// not 8280 and gives level 3. Negative experience or a maximum below 1 still gives 1.
int16_t LevelForExp(int32_t exp, int32_t base, float factor, int16_t maxLevel)
{
    int32_t reached = 1;
    // The counter is wider than maxLevel, so it can pass a maximum of 32767 and end the loop.
    for (int32_t level = 1; level <= maxLevel; ++level) {
        if (ExpForLevel(static_cast<int16_t>(level), base, factor) > exp)
            break;
        reached = level;
    }
    return static_cast<int16_t>(reached);
}

std::string GameRules::BuildSkillText(int32_t skill, const StatBonus* bonus, bool generic) const
{
    if (!IsSkill(skill))
        return std::string();
    LanguageResources* language = LanguageResources::Instance();
    int32_t points = GetSkillPoints(skill, bonus);
    // There are three forms: without a bonus, the heading and the values for one point; with
    // points, the multiplied values and no heading; when generic or at zero points, the heading
    // and lines without numbers.
    bool withoutValues = generic || (bonus && points == 0);
    std::string text;
    if (!bonus || withoutValues)
        text = language->GetText("emptyskill.improves");
    for (int32_t action = 0; action < kSkillActionCount; ++action) {
        float value = m_factors[skill][action];
        // Actions that the skill doesn't affect get no line. The comparison uses the magnitude, so
        // negative factors are kept.
        if (std::fabs(value) <= kFactorEpsilon)
            continue;
        // A factor of 0.01 becomes 1 here, and with 40 points the line shows 40.
        if (kShownAsPercent[action])
            value *= kPercentScale;
        if (bonus)
            value = static_cast<float>(points) * value;
        std::string name = SkillActionNames[action];
        // The number is shown without its sign, so a negative factor of -0.5 at 10 points reads 5.
        std::string line = withoutValues
            ? FormatText(language->GetText("emptyskill." + name), {})
            : FormatText(language->GetText("skill." + name), { static_cast<double>(std::fabs(value)) });
        // The heading, if there is one, counts as the first line; no newline is left at either
        // end.
        if (!text.empty())
            text += "\n";
        text += line;
    }
    return text;
}
